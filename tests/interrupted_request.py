"""A request that waits on the main thread of a child process, a backend on
127.0.0.1 that keeps it waiting, and a signal sent to the child once the
backend holds the request: Ctrl+C's SIGINT (KeyboardInterrupt), or SIGTERM
with a handler that raises SystemExit, as a host installs one."""
import os
import signal
import subprocess
import threading
import time

import pytest

from child_process import UNBUFFERED_PYTHON, ended
from local_server import QuietHandler, drip_answer, serve
from sanitizer_report import report_start

TESTS_FOLDER = os.path.dirname(os.path.abspath(__file__))

# The signal sent, and the exception that leaves the waiting call.
SIGNALS = [pytest.param(signal.SIGINT, "KeyboardInterrupt", id="SIGINT"),
           pytest.param(signal.SIGTERM, "SystemExit", id="SIGTERM")]

# The drip's whole answer takes ten minutes, and the requests' time-out is as
# long, far past the bound on how long the child may take after the signal:
# only a call that gives the handler its turn while it waits ends in time.
DRIP_LINES = 600
DRIP_INTERVAL_S = 1.0
REQUEST_TIMEOUT_S = DRIP_LINES * DRIP_INTERVAL_S
BOUND_S = 60

# Begins every child script: Python's handlers for both signals whatever the
# parent ignores, the backend's address as BASE and the child's own folder as
# FOLDER, and `outcome(call)`, which names the exception that left the call.
PREAMBLE = r"""
import signal, sys
signal.signal(signal.SIGINT, signal.default_int_handler)
def _terminated(signum, frame):
    sys.exit("terminated")
signal.signal(signal.SIGTERM, _terminated)
BASE, FOLDER = sys.argv[1], sys.argv[2]
def outcome(call):
    try:
        call()
    except BaseException as e:
        return type(e).__name__
    return "returned"
"""


class WaitingBackend:
    """Takes every request (reading its body) and keeps its answer waiting:
    "drip" sends the status line, then a header line each DRIP_INTERVAL_S
    for ten minutes; "silent" sends nothing until `release` is set, then a
    200 with the body b"late". `arrived` is set once a request is in."""

    def __init__(self, kind):
        self.arrived = threading.Event()
        self.release = threading.Event()
        backend = self

        class Handler(QuietHandler):
            def _take(self):
                length = int(self.headers.get("Content-Length") or 0)
                if length:
                    self.rfile.read(length)
                backend.arrived.set()
                if kind == "drip":
                    drip_answer(self, 200, DRIP_LINES, DRIP_INTERVAL_S)
                elif backend.release.wait(BOUND_S * 10):
                    self.answer(200, b"late", "text/plain")

            do_GET = do_POST = _take

        self.server, self.base = serve(Handler)

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.release.set()
        self.server.shutdown()
        self.server.server_close()


# The backends that keep a request waiting: one that drips its answer's
# header lines, and one that never answers.
BACKENDS = ["drip", "silent"]


def start_child(script, backend, folder):
    """Runs PREAMBLE + `script` in a child interpreter that imports the shared
    test helpers by name, with the backend's address and `folder` as its
    arguments; to be used as `with start_child(...) as child:`, which ends
    the child and closes its pipes however the test ends. The child runs
    unbuffered: the modules' threads may print as it ends
    (child_process.UNBUFFERED_PYTHON)."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in (TESTS_FOLDER, env.get("PYTHONPATH")) if p)
    return ended(subprocess.Popen([*UNBUFFERED_PYTHON, "-X", "faulthandler", "-c", PREAMBLE + script, backend.base,
                                   str(folder)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env))


def finish(child):
    """The child's status and output, once it ended within BOUND_S; one that
    does not end fails the test and is killed."""
    try:
        out, err = child.communicate(timeout=BOUND_S)
    except subprocess.TimeoutExpired:
        child.kill()
        child.communicate()
        raise AssertionError(f"the child did not end within {BOUND_S} s of the signal") from None
    assert report_start(err) is None, err
    return child.returncode, out, err


def wait_for_request(child, backend):
    """Waits until the backend holds the child's request; fails when the child
    ends first, or after BOUND_S."""
    deadline = time.monotonic() + BOUND_S
    while not backend.arrived.wait(0.05):
        if child.poll() is not None or time.monotonic() > deadline:
            child.kill()
            out, err = child.communicate()
            raise AssertionError(f"no request arrived; the child said: {out}{err}")


def interrupt(script, backend, signum, folder):
    """Runs `script` in a child, sends `signum` once its request waits at the
    backend, and returns what the child printed; it must end with status 0
    (the script catches what leaves its call) and no sanitizer report."""
    with start_child(script, backend, folder) as child:
        wait_for_request(child, backend)
        child.send_signal(signum)
        status, out, err = finish(child)
    assert status == 0, err
    return out


def read_line(child):
    """The child's next line of output; fails after BOUND_S without one."""
    lines = []
    reader = threading.Thread(target=lambda: lines.append(child.stdout.readline()), daemon=True)
    reader.start()
    reader.join(BOUND_S)
    if not lines:
        child.kill()
        raise AssertionError(f"the child printed no line within {BOUND_S} s")
    return lines[0]
