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
def locks_held(seconds, env):
    """A process holding LOCKS for `seconds`, or until the block ends."""
    with one_run_at_a_time(), subprocess.Popen([sys.executable, str(HOLDER), str(seconds), *LOCKS],
                                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                               text=True, env=env) as holder:
        try:
            assert holder.stdout.readline() == "held\n", "the locks were not taken"
            yield holder
        finally:
            holder.stdin.close()
            holder.wait(timeout=30)


def set_up_env(**extra):
    # Set-up never runs under the sanitizer tree's preload.
    env = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    env.update(extra)
    return env


def run_set_up(env):
    started = time.monotonic()
    result = subprocess.run(["bash", "-c", f'set -euo pipefail; source scripts/deps.sh; {INSTALL}'],
                            cwd=ROOT, env=env, capture_output=True, text=True, timeout=600)
    return result, time.monotonic() - started


def test_waits_for_the_locks_then_installs():
    env = set_up_env()
    with locks_held(5, env) as holder:
        result, _ = run_set_up(env)
    assert result.returncode == 0, result.stdout + result.stderr
    assert f"Waiting for the package manager's lock held by {holder.pid} {sys.executable} {HOLDER}" in result.stdout
    assert "Could not get lock" not in result.stderr, "a try that met the lock is not news"


def test_gives_up_at_its_bound_naming_the_holder():
    env = set_up_env(QV_APT_LOCK_WAIT_S="2")
    with locks_held(60, env) as holder:
        result, elapsed = run_set_up(env)
    assert result.returncode != 0
    assert 2 <= elapsed < 30
    assert f"Waiting for the package manager's lock held by {holder.pid} " in result.stdout
    assert f"Gave up after 2 s (QV_APT_LOCK_WAIT_S) waiting for the package manager's lock, held by {holder.pid} {sys.executable} {HOLDER}" in result.stderr
