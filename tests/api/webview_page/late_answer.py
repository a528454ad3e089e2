"""Opens the stand-in host's overlay page in a real pywebview window on a
bridge whose first deck answer, read before the match changed, comes back
only after the page has drawn the new match; every later deck answer is then
held, so nothing redraws the page. Prints what the page shows once the
refresh that got the late answer has ended ("SHOWN <json text>"). Each step
waits as long as it takes, and says on standard error when it begins: the
test's bound is the one bound, and names the step that did not end.

    xvfb-run -a python3 late_answer.py
"""
import json
import os
import sys
import threading
import time

import webview
from child_process import step

from service import paths, window_exit

OLD = {"deck_name": "Old deck", "library_count": 60, "opponent_name": "Dmitri", "main": [], "is_stub": False}
NEW = {"deck_name": "New deck", "library_count": 40, "opponent_name": "Bob", "main": [], "is_stub": False}

# Keeps, in the page, each ping answer a refresh has received; a refresh's
# last step runs on from its ping answer before any later script. True once
# in place.
KEEP_PONGS = """(function () {
  const api = window.pywebview && window.pywebview.api;
  if (!api || !api.ping) return false;
  if (!window.qvPongs) {
    const ping = api.ping;
    window.qvPongs = [];
    api.ping = function () {
      return ping.apply(this, arguments).then(function (pong) { window.qvPongs.push(pong); return pong; });
    };
  }
  return true;
})()"""


# Once the page shows the new match, its new refreshes ask for no deck answer
# at all: the bridge of pywebview 3 on GTK (Debian 12's) carries a call in the
# page's title, and of two calls made close together it may drop one, so the
# late refresh's calls must be the only ones crossing while it ends. The held
# answers below hold the refreshes that asked before this. True once in place.
HOLD_NEW_REFRESHES = """(function () {
  window.pywebview.api.get_deck_state = function () { return new Promise(function () {}); };
  return true;
})()"""


class Bridge:
    """Counts the deck answers given (the late one aside) and numbers the
    ping answers: a refresh that got a deck answer then asks for the match
    list, the session record and a ping. The held answers wait until they are
    let go or the window closes, however long the page takes."""

    def __init__(self):
        self.lock = threading.Lock()
        self.deck_calls = 0
        self.decks_given = 0
        self.pings = 0
        self.late_released = threading.Event()
        self.hold_the_rest = threading.Event()
        self.closing = threading.Event()

    def get_deck_state(self):
        with self.lock:
            self.deck_calls += 1
            first = self.deck_calls == 1
            held = not first and self.hold_the_rest.is_set()
            if not first and not held:
                self.decks_given += 1
        if first:
            self.late_released.wait()
            return OLD
        if held:
            self.closing.wait()
        return NEW

    def get_match_list(self):
        return {"active_uuid": None, "count": 1, "matches": []}

    def get_session_record(self):
        return {"wins": 0, "losses": 0}

    def ping(self):
        with self.lock:
            self.pings += 1
            return f"pong {self.pings}"

    def refreshes_under_way(self):
        """Refreshes that got a deck answer and have not asked for their ping."""
        with self.lock:
            return self.decks_given - self.pings

    def set_active_match(self, uuid):
        return None

    def close(self):
        """Lets every held answer go: the window closes."""
        self.late_released.set()
        self.closing.set()


def wait_for(name, predicate):
    """The step `name`: waits until predicate() holds."""
    step(name)
    while not predicate():
        time.sleep(0.1)


def main():
    bridge = Bridge()
    page = os.path.join(paths._bundled_dir(), "ui", "overlay.html")
    window = webview.create_window("Quorvane", url=page, js_api=bridge, width=360, height=640)

    def shown():
        return window.evaluate_js("document.body.innerText") or ""

    def run():
        try:
            wait_for("the page keeps its ping answers", lambda: window.evaluate_js(KEEP_PONGS))
            wait_for("the page shows the new match's deck", lambda: "New deck" in shown())
            window.evaluate_js(HOLD_NEW_REFRESHES)
            with bridge.lock:
                bridge.hold_the_rest.set()
            # Once the refreshes under way have asked for their pings, the late
            # refresh asks for the next one: no other gets a deck answer now.
            wait_for("the refreshes under way ask for their pings", lambda: bridge.refreshes_under_way() == 0)
            late_pong = f"pong {bridge.pings + 1}"
            bridge.late_released.set()
            wait_for("the refresh that got the late answer ends",
                     lambda: late_pong in (window.evaluate_js("window.qvPongs") or []))
            print("SHOWN " + json.dumps(shown()), flush=True)
        finally:
            bridge.close()
            threading.Timer(0.2, window.destroy).start()

    window_exit.start(run, gui="gtk")


if __name__ == "__main__":
    with window_exit.after_windows():
        sys.exit(main())
