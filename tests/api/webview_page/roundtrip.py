"""Opens a real pywebview window whose js_api is a real bridge on our own page,
lets the page call the bridge through window.pywebview.api, and prints the
answers the page received as one JSON line ("ANSWERS {...}"), then the
settings as the bridge left them ("SETTINGS {...}").

    xvfb-run -a python3 roundtrip.py <config dir>
"""
import json
import os
import sys
import threading
import time

import webview

from service import paths
from service.api import Api
from service.routebook import DeckState, Routebook

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "page.html")


def main(config_dir):
    paths.point_at(config_dir=config_dir)
    book = Routebook()
    book.all_matches["m-1"] = DeckState("Izzet Prowess", opponent_name="Bo", local_player="someone")
    book.all_matches["m-2"] = DeckState("Mono-Red", opponent_name="Cy")
    book.active_uuid = "m-1"
    settings = {"show_stars": True, "show_wr": True, "auth_token": "secret"}
    bridge = Api(config=settings, routebook=book)
    window = webview.create_window(Api.WINDOW_TITLE, url=PAGE, js_api=bridge, width=400, height=300)
    bridge.attach_window(window)

    def read_answers():
        answers, deadline = None, time.monotonic() + 60
        while answers is None and time.monotonic() < deadline:
            time.sleep(0.2)
            answers = window.evaluate_js("window.qvResults || null")
        print("ANSWERS " + json.dumps(answers), flush=True)
        print("SETTINGS " + json.dumps(settings), flush=True)
        print("LOCAL_PLAYER " + json.dumps(book.all_matches["m-1"].local_player), flush=True)
        threading.Timer(0.2, window.destroy).start()

    webview.start(read_answers, gui="gtk")


if __name__ == "__main__":
    main(sys.argv[1])
