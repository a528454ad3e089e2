"""Opens a real pywebview window whose js_api is a real bridge on our own page,
lets the page call the bridge through window.pywebview.api, and prints the
answers the page received as one JSON line ("ANSWERS {...}"), then the
settings as the bridge left them ("SETTINGS {...}") and the bridge's methods
as Python sees them ("BRIDGE {...}"), to set beside the functions the page
was given. "OVERLAY {...}" tells where the page's window calls left its
window. Then the bridge opens its dashboard from a bundle directory whose name
holds " #%?", moves it, and the line "DOCK {...}" tells what that page saw,
where the window went, which chrome calls its load brought and whether the
bridge closed it. Last the bridge hides the overlay to a tray, then closes it.
Each step waits as long as it takes, and says on standard error when it
begins: the test's bound is the one bound, and names the step that did not
end.

    xvfb-run -a python3 roundtrip.py <temporary dir>
"""
import inspect
import json
import os
import shutil
import sys
import threading
import time
import types

import webview
from child_process import step

from service import api, paths, tallyhall, win32, window_exit
from service.api import Api
from service.routebook import DeckState, Routebook

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = os.path.join(HERE, "page.html")
DASHBOARD = "Quorvane \u2014 Dashboard"


def wait_for(name, window, expression):
    """The step `name`: what `expression` gives in `window` once it gives
    something but null."""
    step(name)
    answer = None
    while answer is None:
        time.sleep(0.2)
        answer = window.evaluate_js(expression)
    return answer


def settle(name, read, wanted):
    """The step `name`: what read() answers once it answers `wanted`; the web
    view moves and sizes its windows on its own thread, a moment later. Each
    other answer is told with the step, so a run that never settles shows
    where it stood."""
    step(name)
    told = object()
    while (answer := read()) != wanted:
        if answer != told:
            step(f"{name}: reads {answer!r}")
            told = answer
        time.sleep(0.1)
    return answer


def shown(window):
    """The event set once the window is shown: window.events.shown from
    pywebview 4 on (Debian 13), window.shown before (Debian 12)."""
    events = getattr(window, "events", window)
    return events.shown


def bridge_methods(bridge):
    """The bridge's public methods, each with the parameters a page passes
    (by position: keyword-only ones are not among them)."""
    methods = {}
    for name in dir(bridge):
        method = getattr(bridge, name)
        if not name.startswith("_") and inspect.ismethod(method):
            methods[name] = inspect.getfullargspec(method).args[1:]
    return methods


def main(scratch):
    config_dir = os.path.join(scratch, "config")
    bundle = os.path.join(scratch, "odd #1 100%? dir", "bundle")
    os.makedirs(os.path.join(bundle, "ui"))
    os.makedirs(os.path.join(bundle, "branding"))
    shutil.copy(os.path.join(HERE, "dock.html"), os.path.join(bundle, "ui", "dock.html"))
    with open(os.path.join(bundle, "branding", "logo-icon.ico"), "wb") as icon:
        icon.write(b"ico")
    paths.point_at(config_dir=config_dir, bundle_dir=bundle)
    api._desktop.set_window(DASHBOARD, 0xD0C)  # the dashboard's native window, for its chrome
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
        print("ANSWERS " + json.dumps(wait_for("the page's bridge calls answer", window, "window.qvResults || null")),
              flush=True)
        print("SETTINGS " + json.dumps(settings), flush=True)
        print("LOCAL_PLAYER " + json.dumps(book.all_matches["m-1"].local_player), flush=True)
        print("BRIDGE " + json.dumps(bridge_methods(bridge)), flush=True)
        overlay = {"pos": settle("the overlay moves", bridge.get_window_pos, {"x": 40, "y": 30}),
                   "size": settle("the overlay takes its size", lambda: [window.width, window.height], [420, 320])}
        print("OVERLAY " + json.dumps(overlay), flush=True)

        dock = {"opened": bridge.open_dock_window(), "url": addresses[0] if addresses else None}
        dock_window = next((w for w in webview.windows if w is not window), None)
        if dock_window is not None and addresses:
            step("the dashboard is shown")
            shown(dock_window).wait()
            if dock_window.real_url != addresses[0]:
                # pywebview before 4 rewrites file addresses itself (it keeps
                # only their folder); WebKit is handed the bridge's address
                # unchanged instead.
                dock_window.gui.load_url(addresses[0], dock_window.uid)
            dock["page"] = wait_for("the dashboard's page reaches the bridge", dock_window, "window.qvDock || null")
            bridge.move_dock_window(25, 35)
            dock["pos"] = settle("the dashboard moves", bridge.get_dock_window_pos, {"x": 25, "y": 35})
            dock["chrome"] = settle("the dashboard gets its chrome", lambda: sorted({call[0] for call in win32.calls}),
                                    ["enable_frameless_resize", "set_window_border_color", "set_window_dark_titlebar",
                                     "set_window_icon"])
        dock["closed"] = bridge.close_dock_window()
        print("DOCK " + json.dumps(dock), flush=True)

        bridge.attach_tray(types.SimpleNamespace(_icon=object()))
        bridge.close_app()  # hides the window: the tray keeps the app
        bridge.attach_tray(None)
        threading.Timer(0.2, bridge.close_app).start()

    window_exit.start(read_answers, gui="gtk")


if __name__ == "__main__":
    with window_exit.after_windows():
        main(sys.argv[1])
