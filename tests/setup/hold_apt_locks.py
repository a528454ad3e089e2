"""hold_apt_locks.py <lock file>...: takes the package manager's locks the way
apt does (fcntl write locks), says "held" on stdout, and keeps them until its
stdin closes. Another package run that has them is waited for, two minutes at
the most."""
import fcntl
import os
import sys
import time

deadline = time.monotonic() + 120
while True:
    fds = [os.open(path, os.O_RDWR | os.O_CREAT, 0o640) for path in sys.argv[1:]]
    try:
        for fd in fds:
            fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        break
    except OSError:
        # All or none: one lock kept while waiting for another could stall
        # the run that holds that other one.
        for fd in fds:
            os.close(fd)
        if time.monotonic() > deadline:
            sys.exit("the package manager's locks stayed busy")
        time.sleep(0.5)
print("held", flush=True)
sys.stdin.read()
