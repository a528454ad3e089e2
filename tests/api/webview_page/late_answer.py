"""Opens the stand-in host's overlay page in a real pywebview window on a
bridge whose first deck answer, read before the match changed, comes back
only after the page has drawn the new match; every later deck answer is then
held, so nothing redraws the page. Prints what the page shows once the late
answer has had time to arrive ("SHOWN <json text>").

    xvfb-run -a python3 late_answer.py
"""
import json
import os
import sys
import threading
import time

import webview

from service import paths, window_exit

OLD = {"deck_name": "Old deck", "library_count": 60, "opponent_name": "Dmitri", "main": [], "is_stub": False}
NEW = {"deck_name": "New deck", "library_count": 40, "opponent_name": "Bob", "main": [], "is_stub": False}


class Bridge:
    def __init__(self):
        self.lock = threading.Lock()
        self.deck_calls = 0
        self.late_released = threading.Event()
        self.hold_the_rest = threading.Event()
        self.closing = threading.Event()

    def get_deck_state(self):
        with self.lock:
            self.deck_calls += 1
            first = self.deck_calls == 1
        if first:
            self.late_released.wait(60)
            return OLD
        if self.hold_the_rest.is_set():
            self.closing.wait(60)
        return NEW

    def get_match_list(self):
        return {"active_uuid": None, "count": 1, "matches": []}

    def get_session_record(self):
        return {"wins": 0, "losses": 0}

    def ping(self):
        return "pong"

    def set_active_match(self, uuid):
        return None


def wait_for(predicate, seconds=60):
    deadline = time.monotonic() + seconds
    while not predicate() and time.monotonic() < deadline:
        time.sleep(0.1)


def main():
    bridge = Bridge()
    page = os.path.join(paths._bundled_dir(), "ui", "overlay.html")
    window = webview.create_window("Quorvane", url=page, js_api=bridge, width=360, height=640)

    def shown():
        return window.evaluate_js("document.body.innerText") or ""

    def run():
        wait_for(lambda: "New deck" in shown())
        bridge.hold_the_rest.set()
        bridge.late_released.set()
        time.sleep(2)  # the late refresh finishes within this
        print("SHOWN " + json.dumps(shown()), flush=True)
        bridge.closing.set()
        threading.Timer(0.2, window.destroy).start()

    window_exit.start(run, gui="gtk")


if __name__ == "__main__":
    with window_exit.after_windows():
        sys.exit(main())
