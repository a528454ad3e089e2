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


# A host queue whose put keeps the watcher's thread in Python code past the
# exit's wait for the threads: the interpreter ends the thread inside put.
BUSY_QUEUE_SCRIPT = r"""
import os, queue, sys, tempfile, time
from service import paths, watchers
root = tempfile.mkdtemp()
paths.point_at(game_root=root, config_dir=root)
log_dir = paths.game_log_dir()
os.makedirs(log_dir)
os.makedirs(os.path.dirname(paths.text_log_path()))
with open(os.path.join(log_dir, "Match_GameLog_0a1b2c3d-0000-4000-8000-00000000000a.dat"), "wb") as f:
    f.write(b"x" * 10)
open(paths.text_log_path(), "w").close()
watchers.POLL_INTERVAL = 0.001

class BusyQueue(queue.Queue):
    def put(self, item, block=True, timeout=None):
        while True:
            time.sleep(0.001)

watchers.Watcher(log_dir, BusyQueue()).start()
watchers.MtgoLogWatcher(BusyQueue()).start()
time.sleep(0.05)
with open(paths.text_log_path(), "a") as f:
    f.write("12:00:00 [INF] Draft complete, moving to deck building\n")
time.sleep(float(sys.argv[1]))
"""


def test_exit_while_the_queue_keeps_running_is_clean():
    assert_exits_cleanly(BUSY_QUEUE_SCRIPT, runs=16)
