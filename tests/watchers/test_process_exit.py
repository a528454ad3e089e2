"""The watcher threads never crash the process as it exits."""
import subprocess
import sys

SCRIPT = r"""
import os, queue, sys, tempfile, time
from service import paths, watchers
root = tempfile.mkdtemp()
paths.point_at(game_root=root, config_dir=root)
os.makedirs(paths.game_log_dir())
watchers.POLL_INTERVAL = 0.001
q = queue.Queue()
watchers.Watcher(paths.game_log_dir(), q).start()
watchers.MtgoLogWatcher(q).start()
time.sleep(float(sys.argv[1]))
"""


def test_exit_while_watchers_run_is_clean():
    # The exit races with the watchers' cycles; many short runs make the
    # unlucky timing likely.
    runs = [subprocess.Popen([sys.executable, "-c", SCRIPT, str(0.01 * (i % 7))],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE) for i in range(24)]
    for proc in runs:
        out, err = proc.communicate(timeout=60)
        assert proc.returncode == 0, err.decode()
