"""The host's own exit work after the modules' exit handler: every atexit
handler registered before the package's first import (logging's shutdown, a
host's state save) runs after it, and may need a lock that any other thread
holds. Threads that plain Python would keep running keep running until the
interpreter finalizes, so that work always ends, with its output; the modules'
own loop threads still stop at once. A child forked while another thread is
inside a module call exits as fast as any other."""
import pytest

from process_exit import assert_exits_cleanly

COMMON = r"""
import atexit, io, logging, os, sys, tempfile, threading, time

def on_threads(call, count):
    # `call` again and again on daemon threads of its own, as a host's would.
    def loop():
        while True:
            call()
    for _ in range(count):
        threading.Thread(target=loop, daemon=True).start()

def run_until_exit():
    time.sleep(0.02 + float(sys.argv[1]))
"""

TELEMETRY = r"""
from service import telemetry
telemetry.PERSIST_PATH = os.path.join(tempfile.mkdtemp(), "pending.json")
collector = telemetry.TelemetryCollector({"telemetry_opt_in": True}, lambda config: None)
"""

# logging's shutdown flushes and closes every handler under the handler's
# lock, which a thread holds while its record is forwarded.
LOGGING_FORWARDS_TO_A_MODULE = TELEMETRY + r"""
class ToTelemetry(logging.Handler):
    def emit(self, record):
        collector.record("log_line", "", {"message": record.getMessage()})

    def close(self):
        super().close()
        print("log closed", flush=True)

log = logging.getLogger("host")
log.propagate = False
log.addHandler(ToTelemetry())
on_threads(lambda: log.warning("busy"), 2)
"""

# The host's exit handler, registered before the import, saves its state
# under the lock it holds around its bridge calls.
HOST_LOCK_AROUND_BRIDGE_CALLS = r"""
host_lock = threading.Lock()

def save_state():
    with host_lock:
        print("state saved", flush=True)

atexit.register(save_state)
from service import api
bridge = api.Api(config={})

def page():
    with host_lock:
        bridge.get_session_record()

on_threads(page, 3)
"""

# The host's exit handler, registered before the import, reads the sign-in
# state while threads save a token: the manager's lock is held meanwhile, and
# the host's save function records a telemetry event.
SIGN_IN_STATE_READ_AT_EXIT = r"""
def report():
    manager.signed_in_status()
    print("sign-in state read", flush=True)

atexit.register(report)
""" + TELEMETRY + r"""
from service import auth
manager = auth.AuthManager({}, lambda config: collector.record("settings_saved", "", {}))
on_threads(lambda: manager._save_token("t", "e@x"), 2)
"""

# The host's exit handler, registered before the import, records an event
# while threads write the pending-events file: each holds the collector's lock
# while the file is written without the GIL.
EVENT_RECORDED_AT_EXIT = r"""
def record_at_exit():
    collector.record("host_exit", "", {})
    print("recorded at exit", file=sys.__stdout__, flush=True)

atexit.register(record_at_exit)
""" + TELEMETRY + r"""
sys.stdout = io.StringIO()  # the collector's own lines
collector.record("draft_pick", "", {})
on_threads(collector._save_pending, 2)
"""

# Only the modules' own threads are busy: the watchers, the flush thread, the
# account refresh. They stop between two rounds, so the exit's wait for them
# ends well before its bound.
ONLY_THE_MODULES_OWN_THREADS = r"""
def exit_wait_ended():
    print("exit wait ran out:", probe.exit_wait_ran_out(), flush=True)

atexit.register(exit_wait_ended)
import _qv_probe as probe
""" + TELEMETRY + r"""
from local_server import QuietHandler, serve
import queue
from service import auth, paths, watchers

class Backend(QuietHandler):
    def do_GET(self):
        self.answer(200, b"{}")

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.answer(200, b"{}")

server, base = serve(Backend)
root = tempfile.mkdtemp()
paths.point_at(game_root=root, config_dir=root)
os.makedirs(paths.game_log_dir())
watchers.POLL_INTERVAL = 0.001
watchers.Watcher(paths.game_log_dir(), queue.Queue()).start()
watchers.MtgoLogWatcher(queue.Queue()).start()
telemetry.ENDPOINT_URL = base + "/api/telemetry"
telemetry.FLUSH_INTERVAL_S = 0
collector.start()
auth.AUTH_API_BASE = base + "/api/auth"
auth._ME_FIRST_WAIT_S = 0
auth.ME_REFRESH_INTERVAL_S = 0.001
auth.AuthManager({"auth_token": "t"}, lambda config: None).start()
"""


@pytest.mark.parametrize("script, output", [
    (LOGGING_FORWARDS_TO_A_MODULE, "log closed\n"),
    (HOST_LOCK_AROUND_BRIDGE_CALLS, "state saved\n"),
    (SIGN_IN_STATE_READ_AT_EXIT, "sign-in state read\n"),
    (EVENT_RECORDED_AT_EXIT, "recorded at exit\n"),
    (ONLY_THE_MODULES_OWN_THREADS, "exit wait ran out: False\n"),
], ids=["logging forwards to a module", "host lock around bridge calls", "sign-in state read at exit",
        "event recorded at exit", "only the modules' own threads"])
def test_the_hosts_exit_work_runs_and_the_process_ends(script, output):
    assert_exits_cleanly(COMMON + script + "run_until_exit()\n", runs=16, output=output, bound_s=30)


# A thread of the parent is inside a module call (the host's save function
# returns once the child has ended) while the main thread forks. The child has
# no such thread: nothing is under way for its exit to wait for.
FORKED_CHILD = r"""
def exit_wait_ended():
    if os.getpid() != parent:
        print("child's exit wait ran out:", probe.exit_wait_ran_out(), flush=True)

parent = os.getpid()
atexit.register(exit_wait_ended)
import _qv_probe as probe
from service import auth

inside, release = threading.Event(), threading.Event()

def save(config):
    inside.set()
    release.wait()

manager = auth.AuthManager({}, save)
threading.Thread(target=lambda: manager._save_token("t", "e@x"), daemon=True).start()
inside.wait()
pid = os.fork()
if pid == 0:
    print("calls under way in the child:", probe.calls_under_way(), flush=True)
    sys.exit(0)
_, status = os.waitpid(pid, 0)
release.set()
sys.exit(os.waitstatus_to_exitcode(status))
"""


def test_a_forked_childs_exit_waits_for_no_call_of_its_parents_threads():
    assert_exits_cleanly(COMMON + FORKED_CHILD, runs=4,
                         output="calls under way in the child: 0\nchild's exit wait ran out: False\n", bound_s=30)
