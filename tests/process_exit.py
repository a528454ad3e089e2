"""Processes that exit while the module's threads run: the exit races with
the threads' cycles, so many short runs make an unlucky timing likely.

CPython before 3.11.6 (gh-108987; Debian 12 has 3.11.2) can crash a process
that starts a thread just as it exits: Thread.start() makes the new thread's
state at once, but the OS thread takes it up only when it first runs, which
on a busy machine can be after the interpreter has finalized and freed it (a
segmentation fault in a thread with no Python frame). So the modules start
their own threads through one helper that counts the starts under way and
refuses any once threading's shutdown has begun, as CPython 3.12 and later
do, and their exit handler waits for the starts under way. The scripts here
start their own threads before they sleep, and their backends run in the
test's own process (with_backend), so that no thread of theirs is born late."""
import contextlib
import os
import subprocess
import tempfile

from child_process import UNBUFFERED_PYTHON, ended
from sanitizer_report import report_start

TESTS_FOLDER = os.path.dirname(os.path.abspath(__file__))

# Script text that registers, before any module is imported, the atexit
# handler that runs last, just before the interpreter finalizes. It prints
# whether the process got there at once from the main thread's end (the
# script's call of `main_ended()`), as plain Python does: the mark is far
# above what the few handlers before it take on any machine, and far below
# a wait of seconds.
LAST_EXIT_HANDLER = r"""
import atexit as _atexit, sys as _sys, time as _time
_main_ends = []

def main_ended():
    _main_ends.append(_time.monotonic())

def _exit_reached():
    print("exit reached at once:", _time.monotonic() - _main_ends[-1] < 5, file=_sys.__stdout__, flush=True)

_atexit.register(_exit_reached)
"""


def with_backend(script, backend):
    """`script` with BACKEND set to `backend`, the address of the backend that
    the test's own process serves (the child_backend fixture). A script's own
    server would start a thread for each request while the process ends, and
    CPython 3.11 can crash when a thread starts just as the interpreter
    finalizes: a fault of the test, not of the modules."""
    return f"BACKEND = {backend!r}\n" + script


def run_env(scratch):
    """The environment of a run: this one's, with the shared test helpers
    (local_server) importable by name and temporary files in `scratch`."""
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in (TESTS_FOLDER, env.get("PYTHONPATH")) if p)
    env["TMPDIR"] = scratch
    return env


def run_command(script, n):
    """The command of the `n`th run of `script`, whose first argument is its
    lifetime in seconds, one of seven short ones. Unbuffered: the scripts'
    and the modules' threads print while the process ends (see
    child_process.UNBUFFERED_PYTHON). faulthandler names the thread and the
    frames of a crash in the report."""
    return [*UNBUFFERED_PYTHON, "-X", "faulthandler", "-c", script, str(0.01 * (n % 7))]


def assert_exits_cleanly(script, runs, output=None, bound_s=60):
    """Runs `script` with `python -c` `runs` times at once, each given a
    different short lifetime in seconds as its first argument; every run
    must end within `bound_s` with status 0 and print no sanitizer report (a
    report made at exit does not always show in the status), and, when
    `output` is given, print exactly that. The scripts import the shared
    test helpers (local_server) by name, and their temporary files go in a
    folder that is removed once they have ended."""
    with tempfile.TemporaryDirectory() as scratch, contextlib.ExitStack() as children:
        env = run_env(scratch)
        procs = [children.enter_context(ended(subprocess.Popen(
            run_command(script, i), stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env))) for i in range(runs)]
        for proc in procs:
            try:
                out, err = proc.communicate(timeout=bound_s)
            except subprocess.TimeoutExpired:
                raise AssertionError(f"a run did not end within {bound_s} s") from None
            report = err.decode(errors="replace")
            assert proc.returncode == 0, f"status {proc.returncode}: {report}"
            assert report_start(report) is None, report
            if output is not None:
                assert out.decode() == output, report
