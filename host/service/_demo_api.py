"""The demo's share of the bridge: the host's per-match registry follows the
watchers' events and the bridge serves it to the overlay page. With --window
and a display the overlay opens on the stand-in page bundle/ui/overlay.html,
which shows the live deck state and match list through the bridge; without
a display the section prints what that page would show."""
import os
import sys
import threading
import time

from service import _demo_data, config, paths, win32, window_exit
from service.anchor import AnchorController
from service.picklight import PicklightController
from service.routebook import Routebook

SHOWN_EVENTS = ("match_change", "start", "deck_used", "end")
# Only a page that never refreshes waits this long.
END_STATE_WAIT_S = 90


def say(*parts):
    # One write per line, newline included, so that no other thread's output
    # lands inside it.
    sys.stdout.write(" ".join(["[demo:api]", *map(str, parts)]) + "\n")
    sys.stdout.flush()


def page_lines(bridge):
    """What the overlay page shows, as text."""
    deck = bridge.get_deck_state()
    listing = bridge.get_match_list()
    lines = []
    if listing["count"] > 1:
        lines.append("switcher: " + " | ".join(
            ("[*] " if row["is_active"] else "[ ] ") + "vs " + (row["opponent_name"] or "?")
            for row in listing["matches"]))
    if deck["is_stub"]:
        lines.append("deck: no match yet")
    else:
        lines.append(f"deck: {deck['deck_name'] or 'Unnamed deck'} · {deck['library_count']} cards"
                     + (f", opponent {deck['opponent_name']}" if deck.get("opponent_name") else ""))
        lines.extend(f"  {row['count']} {row['name']}" for row in deck["main"])
    record = bridge.get_session_record()
    lines.append(f"session: {record['wins']}-{record['losses']}")
    return lines


def attach(host):
    from service.api import Api
    host.settings = config.load_config()
    host.routebook = Routebook(draft_set=_demo_data.SET_CODE)  # the event the user joined
    host.bridge = Api(routebook=host.routebook, matchup_store=getattr(host, "matchup_store", None),
                      config=host.settings)
    host.bridge.attach_anchor(AnchorController())
    host.bridge.attach_picklight(PicklightController())
    info = host.bridge.get_app_info()
    say(f"bridge up: {info['name']} {info['version']}; terms to accept: {host.bridge.needs_consent()};",
        f"logos: {len(host.bridge.get_logo())} and {len(host.bridge.get_mtgo_logo())} characters of data URI")


def on_event(host, event):
    host.routebook.on_event(event)
    if event.get("kind") in SHOWN_EVENTS:
        listing = host.bridge.get_match_list()
        say(f"after {event.get('kind')}: {listing['count']} match(es), deck {host.bridge.get_current_deck_name()!r}")


def finish(host):
    bridge = host.bridge
    say("the overlay page would show:")
    for line in page_lines(bridge):
        say("  " + line)
    others = [row["uuid"] for row in bridge.get_match_list()["matches"] if not row["is_active"]]
    if others:
        bridge.set_active_match(others[0])
        say("after switching to the other match:")
        for line in page_lines(bridge):
            say("  " + line)
    bridge.accept_terms("")
    saved = bridge.save_settings({"opacity": "0.85", "username": " Alice ", "anchor_enabled": False})
    say(f"settings saved: opacity {saved['opacity']!r}, anchor on: {bridge._anchor.anchor_enabled},",
        f"terms to accept: {bridge.needs_consent()}, window calls: {win32.calls or 'none (no overlay window)'}")
    status = bridge.get_log_watch_status()
    say(f"log watch: found {status['found']}, newest log {status['latest_log_age_s']} s old, under {status['path']}")
    say(bridge.ping())


def show(host, play, linger):
    """Opens the overlay on the stand-in page and plays the demo behind it;
    the window closes `linger` seconds after the demo's end. Returns False when
    there is no display to open it on."""
    if not os.environ.get("DISPLAY") and not os.environ.get("WAYLAND_DISPLAY"):
        say("no display: the overlay stays closed; its page is printed at the end instead")
        return False
    import webview
    from service import api
    page = os.path.join(paths._bundled_dir(), "ui", "overlay.html")
    window = webview.create_window(host.bridge.WINDOW_TITLE, url=page, js_api=host.bridge, width=360, height=640,
                                   background_color="#11141a")
    host.bridge.attach_window(window)
    desktop = getattr(api, "_desktop", None)  # off Windows the demo plays the desktop too
    if desktop is not None:
        desktop.set_window(host.bridge.WINDOW_TITLE, 0x0E1A)

    def run():
        play()
        # The page shows the end state once it has drawn a refresh begun after
        # the end; however long a busy machine takes, the demo waits for that.
        ended_after = window.evaluate_js("window.qvBegun || 0") or 0
        deadline = time.monotonic() + END_STATE_WAIT_S
        while (window.evaluate_js("window.qvDrawn || 0") or 0) <= ended_after:
            if time.monotonic() > deadline:
                say(f"the overlay has not drawn the end state after {END_STATE_WAIT_S} s")
                break
            time.sleep(0.1)
        say("the overlay window shows:")
        for line in (window.evaluate_js("document.body.innerText") or "").splitlines():
            if line.strip():
                say("  " + line.strip())
        say(f"overlay closes in {linger} s")
        threading.Timer(linger, host.bridge.quit_app).start()

    window_exit.start(run)
    return True
