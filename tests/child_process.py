"""Child processes that tests start: the interpreter command for a child
whose threads may print while it ends, the environment of a child that opens
windows on a virtual display, and `ended`, which ends a child and closes its
pipes however the test ends."""
import contextlib
import os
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


def virtual_display_env(home):
    """The environment of a child run under xvfb-run, which gives it its own
    X display: the package on its import path, and nothing of the user's
    desktop session. No Wayland display, where GTK would open the windows
    instead; no accessibility bus (NO_AT_BRIDGE); and `home` as the home
    folder, where WebKit keeps its caches and GTK reads the user's settings."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path), NO_AT_BRIDGE="1", HOME=str(home))
    for name in ("WAYLAND_DISPLAY", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
        env.pop(name, None)
    return env
