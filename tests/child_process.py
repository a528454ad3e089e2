"""Child processes that tests start: the interpreter command for a child
whose threads may print while it ends, the command and environment of a
child that opens windows on a virtual display, `ended`, which ends a child
and closes its pipes however the test ends, and `run_bounded` with `step`,
which run a harness within the test's bound and name the step it was in
when the bound ran out."""
import contextlib
import os
import random
import shutil
import signal
import subprocess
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


def on_virtual_display(command):
    """`command` under xvfb-run, on an X display of its own. xvfb-run -a takes
    the first display number free from where it starts looking, and two runs
    starting at once (both trees' tests run side by side) can both take it:
    the second's program then meets the first's server ("Authorization
    required") and opens no window. So each run starts looking at a number
    of its own."""
    assert shutil.which("xvfb-run"), "xvfb-run is missing: scripts/deps.sh installs xvfb"
    return ["xvfb-run", "-n", str(random.randrange(100, 10000)), "-a", *command]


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


# Begins the line on standard error by which a harness says which step it is in.
STEP = "step: "


def step(name):
    """Says, on standard error, that the harness begins the step `name`. Its
    steps wait as long as they take: the test's bound is the one bound, and
    a run that outlives it fails naming the last step begun."""
    print(STEP + name, file=sys.stderr, flush=True)


def run_bounded(command, bound_s, **options):
    """Runs `command` to its end, as subprocess.run with captured text output
    does, or for `bound_s` seconds at most. A run still going then is killed
    with every process it started (it runs in a session of its own: under
    xvfb-run, the X server and the program too, which would otherwise outlive
    the test) and fails the test, naming the last step the harness began
    (`step`) and showing its output so far."""
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          start_new_session=True, **options) as run:
        try:
            out, err = run.communicate(timeout=bound_s)
        except subprocess.TimeoutExpired:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(run.pid, signal.SIGKILL)
            out, err = run.communicate()
            steps = [line[len(STEP):] for line in err.splitlines() if line.startswith(STEP)]
            where = f" in the step: {steps[-1]}" if steps else ""
            raise AssertionError(f"still running after {bound_s} s{where}\n{out}{err}") from None
    return subprocess.CompletedProcess(command, run.returncode, out, err)
