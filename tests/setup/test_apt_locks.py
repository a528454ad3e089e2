"""Set-up (scripts/deps.sh) while another package run holds the package
manager's locks, as Debian's daily apt update and upgrade do in a fresh
machine's first minutes: it waits for them, within its bound, and when it gives
up it names the holder.

These take the system's real apt locks for a few seconds and run the real
apt-get (its update reaches the mirrors, as set-up does), so they run as root
only, one run at a time on the machine."""
import contextlib
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
HOLDER = Path(__file__).with_name("hold_apt_locks.py")
# The update's lock and the install's first one.
LOCKS = ("/var/lib/apt/lists/lock", "/var/lib/dpkg/lock-frontend")
# A package set-up installs itself, so it is there; --no-upgrade keeps the
# install from upgrading it under other builds.
INSTALL = "qv_apt_install --no-upgrade cmake"
WAITING = "Waiting for the package manager's lock held by "

pytestmark = [
    pytest.mark.skipif(shutil.which("apt-get") is None, reason="no apt-get on this machine"),
    pytest.mark.skipif(os.geteuid() != 0, reason="takes the system's apt locks: needs root"),
]


@contextlib.contextmanager
def one_run_at_a_time():
    """The build trees' runs of these tests, and other checkouts', would
    otherwise hold the locks against each other."""
    with open("/run/lock/quorvane-apt-lock-tests", "w") as guard:
        deadline = time.monotonic() + 300
        while True:
            try:
                fcntl.flock(guard, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                assert time.monotonic() < deadline, "another run of these tests kept the machine for 5 minutes"
                time.sleep(0.5)
        yield


@contextlib.contextmanager
def locks_held(env):
    """A process holding LOCKS until let_go() or the block's end."""
    with one_run_at_a_time(), subprocess.Popen([sys.executable, str(HOLDER), *LOCKS],
                                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                               text=True, env=env) as holder:
        try:
            assert holder.stdout.readline() == "held\n", "the locks were not taken"
            yield holder
        finally:
            let_go(holder)


def named(holder):
    """The holder as set-up names it: its pid and command line."""
    return f"{holder.pid} {' '.join(holder.args)}"


def let_go(holder):
    holder.stdin.close()
    holder.wait(timeout=30)


def set_up_env(**extra):
    # Set-up never runs under the sanitizer tree's preload.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    env.update(extra)
    return env


def run_set_up(env, install=INSTALL, on_waiting=lambda: None):
    """Runs set-up's install, calling on_waiting as soon as it says that it
    waits for the locks; returns its status, stdout, stderr and the seconds it
    took, counted from before it started."""
    started = time.monotonic()
    # stderr goes to a file: stdout alone is read while set-up runs.
    with tempfile.TemporaryFile("w+") as stderr, \
            subprocess.Popen(["bash", "-c", f"set -euo pipefail; source scripts/deps.sh; {install}"],
                             cwd=ROOT, env=env, stdout=subprocess.PIPE, stderr=stderr, text=True) as set_up:
        # Only a hung run is ended: the update reaches the mirrors, and a busy
        # machine may be slow at any step.
        watchdog = threading.Timer(600, set_up.kill)
        watchdog.start()
        stdout = ""
        try:
            for line in set_up.stdout:
                if line.startswith(WAITING) and WAITING not in stdout:
                    on_waiting()
                stdout += line
            set_up.wait()
        finally:
            watchdog.cancel()
            if set_up.poll() is None:
                set_up.kill()
        stderr.seek(0)
        return set_up.returncode, stdout, stderr.read(), time.monotonic() - started


def test_waits_for_the_locks_then_installs():
    # A set-up that waits without saying so fails in two minutes, not ten.
    env = set_up_env(QV_APT_LOCK_WAIT_S="120")
    with locks_held(env) as holder:
        # Held until set-up has said that it waits, however late its first try.
        status, stdout, stderr, _ = run_set_up(env, on_waiting=lambda: let_go(holder))
    assert status == 0, stdout + stderr
    assert f"{WAITING}{named(holder)}..." in stdout
    assert "Could not get lock" not in stderr, "a try that met the lock is not news"


@pytest.mark.parametrize("bound, lookup_blind", [
    # Shorter than a try and a nap: counted to the microsecond from set-up's
    # start, not in the clock's whole seconds.
    (1, False),
    # No time to wait at all: it still says what it met before it gives up.
    (0, False),
    # A holder the lookup cannot tell (here it looks at no lock file) is still
    # waited for, as "another process".
    (0, True),
], ids=["1s", "0s", "0s-holder-unknown"])
def test_gives_up_at_its_bound_naming_the_holder(bound, lookup_blind):
    env = set_up_env(QV_APT_LOCK_WAIT_S=str(bound))
    install = f"QV_APT_LOCKS=/nonexistent {INSTALL}" if lookup_blind else INSTALL
    with locks_held(env) as holder:
        status, stdout, stderr, elapsed = run_set_up(env, install)
    holder_named = "another process" if lookup_blind else named(holder)
    assert status != 0
    assert elapsed >= bound, "gave up before its bound"
    assert f"{WAITING}{holder_named}..." in stdout
    assert f"Gave up after {bound} s (QV_APT_LOCK_WAIT_S) waiting for the package manager's lock, held by {holder_named}" in stderr
