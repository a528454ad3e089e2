"""Child processes that tests start: the interpreter command for a child
whose threads may print while it ends, and `ended`, which ends a child and
closes its pipes however the test ends."""
import contextlib
import sys

# A child whose threads (the modules' or its script's) may print while the
# process ends runs unbuffered, whatever the environment says (a user's shell
# does not set PYTHONUNBUFFERED). CPython aborts the process ("Fatal Python
# error: _enter_buffered_busy: could not acquire lock for
# <_io.BufferedWriter name='<stdout>'> at interpreter shutdown") when it
# finalizes while a daemon thread holds a buffered stdout's or stderr's lock
# in a print; unbuffered, the streams have no such lock. The tests check the
# modules, not that abort of CPython's.
UNBUFFERED_PYTHON = [sys.executable, "-u"]


@contextlib.contextmanager
def ended(proc):
    """`proc`, a subprocess.Popen, killed if it still runs when the block
    ends, however it ends, then waited for, its pipes closed: a run that
    never ends does not outlive the test, and no pipe is left to the garbage
    collector (a ResourceWarning, an error under pytest.ini)."""
    with proc:
        try:
            yield proc
        finally:
            proc.kill()
