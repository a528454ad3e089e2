"""Opens a real pywebview window whose page calls a bridge method that never
answers, then closes the window: pywebview's thread for that call (not a
daemon thread) is left waiting for ever. Prints "CALLED" once the call is
under way and, after the window is gone, "CLOSED" (not flushed: the end of the
process writes it). Then it ends as the mode says: "ok" normally, "fail" as a
harness that found a fault (status 3), "raise" with an exception.

    xvfb-run -a python3 stuck_call.py ok|fail|raise
"""
import sys
import threading
import time

import webview

from service import window_exit


class Bridge:
    def __init__(self):
        self.called = threading.Event()

    def never_answers(self):
        self.called.set()
        threading.Event().wait()


def main(mode):
    bridge = Bridge()
    window = webview.create_window("Stuck call", html="<p>stuck call</p>", js_api=bridge, width=200, height=100)

    def run():
        deadline = time.monotonic() + 30
        while not bridge.called.is_set() and time.monotonic() < deadline:
            window.evaluate_js("window.pywebview && window.pywebview.api && window.pywebview.api.never_answers"
                               " && (window.pywebview.api.never_answers(), true)")
            bridge.called.wait(0.2)
        if bridge.called.is_set():
            print("CALLED", flush=True)
        window.destroy()

    window_exit.start(run, gui="gtk")
    print("CLOSED")
    if mode == "fail":
        return 3
    if mode == "raise":
        raise RuntimeError("the harness found a fault")
    return 0


if __name__ == "__main__":
    with window_exit.after_windows():
        sys.exit(main(sys.argv[1]))
