"""Opens a real pywebview window whose js_api is a real bridge on our own page,
lets the page call the bridge through window.pywebview.api, and prints the
answers the page received as one JSON line ("ANSWERS {...}"), then the
settings as the bridge left them ("SETTINGS {...}"). Then the bridge opens its
dashboard from a bundle directory whose name holds " #%?", and the line
"DOCK {...}" tells what that page saw and whether the bridge closed it.

    xvfb-run -a python3 roundtrip.py <temporary dir>
"""
import json
import os
import shutil
import sys
import threading
import time

import webview

from service import paths, tallyhall, window_exit
from service.api import Api
from service.routebook import DeckState, Routebook

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "page.html")


def wait_for(window, expression):
    answer, deadline = None, time.monotonic() + 60
    while answer is None and time.monotonic() < deadline:
        time.sleep(0.2)
        answer = window.evaluate_js(expression)
    return answer


def shown(window):
    """The event set once the window is shown: window.events.shown from
    pywebview 4 on (Debian 13), window.shown before (Debian 12)."""
    events = getattr(window, "events", window)
    return events.shown


def main(scratch):
    config_dir = os.path.join(scratch, "config")
    bundle = os.path.join(scratch, "odd #1 100%? dir", "bundle")
    os.makedirs(os.path.join(bundle, "ui"))
    shutil.copy(os.path.join(HERE, "dock.html"), os.path.join(bundle, "ui", "dock.html"))
    paths.point_at(config_dir=config_dir, bundle_dir=bundle)
    book = Routebook()
    book.all_matches["m-1"] = DeckState("Izzet Prowess", opponent_name="Bo", local_player="someone")
    book.all_matches["m-2"] = DeckState("Mono-Red", opponent_name="Cy")
    book.active_uuid = "m-1"
    settings = {"show_stars": True, "show_wr": True, "auth_token": "secret"}
    store = tallyhall.MatchupStore(config_dir)
    store.record_game(your_archetype="Izzet Prowess", your_format="Modern", opp_archetype="Burn", result="win")
    store.record_game(your_archetype="Mono-Red", your_format="Pioneer", opp_archetype="Rakdos", result="loss")
    bridge = Api(config=settings, routebook=book, matchup_store=store)
    window = webview.create_window(Api.WINDOW_TITLE, url=PAGE, js_api=bridge, width=400, height=300)
    bridge.attach_window(window)
    addresses = []
    create_window = webview.create_window

    def recording_create_window(**options):
        addresses.append(options["url"])
        return create_window(**options)

    webview.create_window = recording_create_window

    def read_answers():
        print("ANSWERS " + json.dumps(wait_for(window, "window.qvResults || null")), flush=True)
        print("SETTINGS " + json.dumps(settings), flush=True)
        print("LOCAL_PLAYER " + json.dumps(book.all_matches["m-1"].local_player), flush=True)
        dock = {"opened": bridge.open_dock_window(), "url": addresses[0] if addresses else None}
        dock_window = next((w for w in webview.windows if w is not window), None)
        if dock_window is not None and addresses:
            shown(dock_window).wait(30)
            if dock_window.real_url != addresses[0]:
                # pywebview before 4 rewrites file addresses itself (it keeps
                # only their folder); WebKit is handed the bridge's address
                # unchanged instead.
                dock_window.gui.load_url(addresses[0], dock_window.uid)
            dock["page"] = wait_for(dock_window, "window.qvDock || null")
        dock["closed"] = bridge.close_dock_window()
        print("DOCK " + json.dumps(dock), flush=True)
        threading.Timer(0.2, window.destroy).start()

    window_exit.start(read_answers, gui="gtk")


if __name__ == "__main__":
    with window_exit.after_windows():
        main(sys.argv[1])
