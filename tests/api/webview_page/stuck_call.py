"""Opens a real pywebview window whose page calls a bridge method that never
answers, then closes the window: pywebview's thread for that call (not a
daemon thread) is left waiting for ever. Prints "CALLED" once the call is
under way and, after the window is gone, "CLOSED" (not flushed: the end of the
process writes it). Then it ends as the mode says: "ok" normally, "fail" as a
harness that found a fault (status 3), "raise" with an exception. The call
is made however long the page takes to get there: the test's bound is the one
bound.

    xvfb-run -a python3 stuck_call.py ok|fail|raise
"""
import sys
import threading

import webview
from child_process import step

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
        step("the page calls the bridge")
        while not bridge.called.is_set():
            window.evaluate_js("window.pywebview && window.pywebview.api && window.pywebview.api.never_answers"
                               " && (window.pywebview.api.never_answers(), true)")
            bridge.called.wait(0.2)
        print("CALLED", flush=True)
        step("the window closes")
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
