"""A process that opened a window ends once its windows are gone, even while
a page call of pywebview's (a thread that is not a daemon) waits for ever:
its output whole and its exit status the one the program gave."""
import os
import subprocess
import sys

import pytest

from child_process import on_virtual_display, run_bounded, virtual_display_env

HERE = os.path.dirname(os.path.abspath(__file__))
# Far more than a window's run takes, short enough that a hang fails the test.
TIMEOUT_S = 60

# The demo, with a thread left waiting for ever behind the overlay window.
STUCK_DEMO = r"""
import runpy, sys, threading, webview

start = webview.start

def start_with_a_stuck_call(func, *args, **kwargs):
    def run():
        threading.Thread(target=threading.Event().wait, name="stuck page call").start()
        func()
    return start(run, *args, **kwargs)

webview.start = start_with_a_stuck_call
sys.argv = ["service.main", "--demo", "--seconds", "1", "--window", "--linger", "0"]
runpy.run_module("service.main", run_name="__main__", alter_sys=True)
"""


# Ends the program the way argv[2] says; with argv[1] "window", after opening
# its windows (none on a stand-in webview) with a thread left waiting for ever.
ENDING = r"""
import sys, threading, types
sys.modules["webview"] = types.SimpleNamespace(start=lambda: None)
from service import window_exit

def main():
    if sys.argv[1] == "window":
        window_exit.start()
        threading.Thread(target=threading.Event().wait).start()
    print("last line")
    exec(sys.argv[2])

with window_exit.after_windows():
    main()
"""


def run_under_display(home, *command):
    """Runs `command` under a virtual X display, with `home` as its home
    folder; its status, stdout and stderr. A run still going after TIMEOUT_S
    is killed, display and all, and fails the test naming its step."""
    env = virtual_display_env(home)
    env.pop("PYTHONUNBUFFERED", None)  # what is still buffered at the end must be written
    run = run_bounded(on_virtual_display(command), TIMEOUT_S, env=env)
    return run.returncode, run.stdout, run.stderr


@pytest.mark.parametrize("mode, status, error", [
    ("ok", 0, None),
    ("fail", 3, None),
    ("raise", 1, "RuntimeError: the harness found a fault"),
])
def test_a_page_call_that_never_answers_holds_up_no_exit(tmp_path, mode, status, error):
    code, out, err = run_under_display(tmp_path, sys.executable, os.path.join(HERE, "webview_page", "stuck_call.py"),
                                       mode)
    assert (code, out.splitlines()) == (status, ["CALLED", "CLOSED"]), out + err
    if error:
        assert err.rstrip().endswith(error) and "Traceback (most recent call last)" in err, err


def test_the_demo_ends_whole_with_a_thread_left_behind_its_window(tmp_path):
    code, out, err = run_under_display(tmp_path, sys.executable, "-c", STUCK_DEMO)
    assert code == 0, out + err
    lines = out.splitlines()
    assert any("[host] demo finished: " in line for line in lines), out + err
    assert lines[-1].endswith("[demo:api] overlay closes in 0.0 s"), out + err


@pytest.mark.parametrize("body", [
    "pass",
    "sys.exit()",
    "sys.exit(4)",
    "sys.exit(-1)",
    "sys.exit(2 ** 40 + 5)",
    "sys.exit(2 ** 70)",
    "sys.stdout.close()",
    "sys.exit('cannot go on')",
    "raise ValueError('broken')",
    "raise KeyboardInterrupt",
])
def test_the_end_after_windows_is_the_one_python_gives(body):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    env.pop("PYTHONUNBUFFERED", None)
    ends = {}
    for how in ("plain", "window"):
        run = subprocess.run([sys.executable, "-c", ENDING, how, body], capture_output=True, text=True,
                             timeout=TIMEOUT_S, env=env)
        ends[how] = (run.returncode, run.stdout, run.stderr)
    assert ends["window"] == ends["plain"]
    assert ends["plain"][1] == "last line\n"
