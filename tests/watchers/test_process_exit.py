"""The watcher threads never crash the process as it exits."""
from process_exit import assert_exits_cleanly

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
    assert_exits_cleanly(SCRIPT, runs=24)
