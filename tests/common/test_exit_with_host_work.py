"""The host's own exit work after the modules' exit handler: every atexit
handler registered before the package's first import (logging's shutdown, a
host's state save, a late sign-in cancel) runs after it, and may need a lock
that any other thread holds or a loop that sees its stop signal. Every thread
runs on, as in plain Python, until the interpreter finalizes, so that work
always ends at once, with its output, whatever the modules' own threads and
the host's are doing. A child forked while another thread is inside a module
call exits as fast as any other."""
import pytest

from process_exit import LAST_EXIT_HANDLER, assert_exits_cleanly, with_backend

COMMON = LAST_EXIT_HANDLER + r"""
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
    main_ended()
"""

# The stand-in paths point at a fresh game root for the watchers.
GAME_ROOT = r"""
import queue
from service import paths, watchers
root = tempfile.mkdtemp()
paths.point_at(game_root=root, config_dir=root)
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
# account refresh. Their backend (BACKEND, served by the test's own process:
# see process_exit.with_backend) answers every request with an empty object.
ONLY_THE_MODULES_OWN_THREADS = TELEMETRY + r"""
from service import auth
""" + GAME_ROOT + r"""
os.makedirs(paths.game_log_dir())
watchers.POLL_INTERVAL = 0.001
watchers.Watcher(paths.game_log_dir(), queue.Queue()).start()
watchers.MtgoLogWatcher(queue.Queue()).start()
telemetry.ENDPOINT_URL = BACKEND + "/empty/api/telemetry"
telemetry.FLUSH_INTERVAL_S = 0
collector.start()
auth.AUTH_API_BASE = BACKEND + "/empty/api/auth"
auth._ME_FIRST_WAIT_S = 0
auth.ME_REFRESH_INTERVAL_S = 0.001
auth.AuthManager({"auth_token": "t"}, lambda config: None).start()
"""


# A sign-in whose backend (BACKEND) keeps it pending: its poller waits between
# polls.
PENDING_SIGN_IN = r"""
from service import auth
auth.AUTH_API_BASE = BACKEND + "/pending/api/auth"
auth._FLOW_JOIN_TIMEOUT_S = 60  # the poller's own end, not the join's bound, ends the wait
"""

# The host's exit handler, registered before the import, cancels the sign-in:
# the poller sees its stop signal and ends.
LATE_SIGN_IN_CANCEL = r"""
def cancel():
    manager.cancel_device_flow()
    print("cancelled, poller ended:", manager._flow_thread is None, flush=True)

atexit.register(cancel)
""" + PENDING_SIGN_IN + r"""
manager = auth.AuthManager({}, lambda config: None)
manager.start_device_flow("Desk", False)
"""

# The same with a sign-out of a user signed in while a sign-in runs.
LATE_SIGN_OUT = r"""
def sign_out():
    print("signed out:", manager.logout(), flush=True)

atexit.register(sign_out)
""" + PENDING_SIGN_IN + r"""
manager = auth.AuthManager({"auth_token": "t"}, lambda config: None)
manager.start_device_flow("Desk", False)
"""

# The host's deck state takes its lock in to_dict, which the bridge's
# get_deck_state calls on the page threads, and a dispatcher thread holds it
# around module calls; the host saves the deck under it at exit.
DECK_STATE_LOCK = r"""
from service import api

deck_lock = threading.Lock()

class DeckState:
    def to_dict(self):
        with deck_lock:
            return {"deck": []}

def save_deck():
    with deck_lock:
        print("deck saved", flush=True)

atexit.register(save_deck)
bridge = api.Api(deck_state=DeckState(), config={})

def dispatch():
    with deck_lock:
        bridge.ping()
        bridge.get_turn_indicator()

on_threads(bridge.get_deck_state, 2)
on_threads(dispatch, 1)
"""

# The text-log watcher puts an event on the host's bounded queue, whose
# consumer has gone: the put waits for ever.
WATCHER_ON_A_FULL_QUEUE = GAME_ROOT + r"""
sys.stdout = io.StringIO()  # the watcher's own lines
os.makedirs(os.path.dirname(paths.text_log_path()))
open(paths.text_log_path(), "w").close()
watchers.POLL_INTERVAL = 0.001
putting = threading.Event()

class FullQueue(queue.Queue):
    def put(self, item, block=True, timeout=None):
        if isinstance(item, dict):  # the watcher's event
            putting.set()
        super().put(item, block, timeout)

events = FullQueue(maxsize=1)
events.put_nowait("unread")
watchers.MtgoLogWatcher(events).start()
while not putting.is_set():
    with open(paths.text_log_path(), "a") as f:
        f.write("12:00:00 [INF] Draft complete, moving to deck building\n")
    putting.wait(0.05)
"""

# Both watchers sleep an hour between their rounds.
WATCHERS_ON_A_LONG_POLL_INTERVAL = GAME_ROOT + r"""
os.makedirs(paths.game_log_dir())
watchers.POLL_INTERVAL = 3600
watchers.Watcher(paths.game_log_dir(), queue.Queue()).start()
watchers.MtgoLogWatcher(queue.Queue()).start()
time.sleep(0.2)  # both in their first sleep
"""


# Each shape ends as soon as its plain Python version would: the atexit
# handler registered first runs at once after the main thread's end.
@pytest.mark.parametrize("script, output", [
    (LOGGING_FORWARDS_TO_A_MODULE, "log closed\n"),
    (HOST_LOCK_AROUND_BRIDGE_CALLS, "state saved\n"),
    (SIGN_IN_STATE_READ_AT_EXIT, "sign-in state read\n"),
    (EVENT_RECORDED_AT_EXIT, "recorded at exit\n"),
    (ONLY_THE_MODULES_OWN_THREADS, ""),
    (LATE_SIGN_IN_CANCEL, "cancelled, poller ended: True\n"),
    (LATE_SIGN_OUT, "signed out: {'ok': True}\n"),
    (DECK_STATE_LOCK, "deck saved\n"),
    (WATCHER_ON_A_FULL_QUEUE, ""),
    (WATCHERS_ON_A_LONG_POLL_INTERVAL, ""),
], ids=["logging forwards to a module", "host lock around bridge calls", "sign-in state read at exit",
        "event recorded at exit", "only the modules' own threads", "late sign-in cancel", "late sign-out",
        "host lock taken in a bridge callback and around module calls", "watcher on a full bounded queue",
        "watchers on a long poll interval"])
def test_the_hosts_exit_work_runs_and_the_process_ends_at_once(child_backend, script, output):
    assert_exits_cleanly(with_backend(COMMON + script + "run_until_exit()\n", child_backend), runs=16,
                         output=output + "exit reached at once: True\n", bound_s=120)


# A thread of the parent is inside a module call (the host's save function
# returns once the child has ended) while the main thread forks: the child
# exits at once.
FORKED_CHILD = r"""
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
    main_ended()
    sys.exit(0)
_, status = os.waitpid(pid, 0)
release.set()
main_ended()
sys.exit(os.waitstatus_to_exitcode(status))
"""


def test_a_forked_childs_exit_waits_for_no_call_of_its_parents_threads():
    assert_exits_cleanly(COMMON + FORKED_CHILD, runs=4, output="exit reached at once: True\n" * 2, bound_s=30)
