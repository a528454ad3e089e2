"""Once a module is imported, its calls import no standard module: the
threads it starts, and the first requests it sends, only find in sys.modules
what they use. An import takes the interpreter's import lock, and a daemon
thread waiting for that lock when the interpreter finalizes under it crashes
the process.

Each scenario runs in a fresh interpreter that imports the module and the
host's stand-in modules the calls need (those may import what they like),
then records the interpreter's "import" audit events, raised only when a
module is really loaded, while the calls run. The scenario script itself
imports only what every interpreter starts with; the backends are served by
this process."""
import os
import socket
import subprocess

import pytest

from child_process import UNBUFFERED_PYTHON
from sanitizer_report import report_start

TESTS_FOLDER = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@pytest.fixture(scope="module")
def backends(child_backend):
    """The address of each backend a scenario may talk to, by name."""
    # Takes connections into its backlog and never reads them: every request
    # waits for its time-out.
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(128)
    # A port nothing listens on: every connection is refused.
    closed = socket.socket()
    closed.bind(("127.0.0.1", 0))
    refused_port = closed.getsockname()[1]
    closed.close()
    yield {
        "answers": child_backend + "/answers",
        "401s": child_backend + "/rejects",
        "times out": "http://127.0.0.1:%d" % silent.getsockname()[1],
        "refuses": "http://127.0.0.1:%d" % refused_port,
    }
    silent.close()


# Begins every scenario: the backend's address as BACKEND, a fresh folder as
# FOLDER, the requests' time-out as TIMEOUT_S (short only where the time-out
# is what the scenario is about), `wait_until` and `after_each_call`.
PREAMBLE = r"""
import os, sys, time
BACKEND, FOLDER = sys.argv[1], sys.argv[2]
TIMEOUT_S = 0.05 if sys.argv[3] == "times out" else 60

def wait_until(done):
    deadline = time.monotonic() + 120
    while not done():
        assert time.monotonic() < deadline, "the calls never got there"
        time.sleep(0.001)

def after_each_call(owner, name, done):
    # Replaces the function `owner.name` with one that appends `name` to
    # `done` once each call has returned or raised.
    real = getattr(owner, name)
    def call(*args):
        try:
            return real(*args)
        finally:
            done.append(name)
    setattr(owner, name, call)
"""

# From here on the scenario's calls run, every import they make recorded.
RECORD_IMPORTS = r"""
_imports = []
sys.addaudithook(lambda event, args: event == "import" and _imports.append(args[0]))
"""

REPORT = r"""
print("imported:", ",".join(_imports), flush=True)
"""

AUTH = r"""
from service import auth
auth.AUTH_API_BASE = BACKEND + "/api/auth"
auth.HTTP_TIMEOUT_S = TIMEOUT_S
auth._ME_FIRST_WAIT_S = 0
"""

# The account refresh's thread refreshes once and is stopped.
ACCOUNT_REFRESH = AUTH + RECORD_IMPORTS + r"""
manager = auth.AuthManager({"auth_token": "t"}, lambda config: None)
refreshed = []
after_each_call(manager, "refresh_me", refreshed)
manager.start()
wait_until(lambda: refreshed)
manager.stop()
manager._me_thread.join(120)
"""

# A sign-in starts, its poller asks the backend once, and it is cancelled:
# the cancel waits for the poller's end.
SIGN_IN_POLL = AUTH + RECORD_IMPORTS + r"""
manager = auth.AuthManager({}, lambda config: None)
polled = []
real_post = manager._http_post

def post(path, fields):
    if path == "/device/init":  # the start's own request is the next scenario's
        return {"device_code": "d", "user_code": "U", "verification_uri": "", "interval": 1}
    try:
        return real_post(path, fields)
    finally:
        polled.append(path)

manager._http_post = post
manager.start_device_flow("Desk", False)
wait_until(lambda: "/device/status" in polled)
manager.cancel_device_flow()
"""

# A sign-in starts with its own request and is cancelled.
SIGN_IN_START_AND_CANCEL = AUTH + RECORD_IMPORTS + r"""
manager = auth.AuthManager({}, lambda config: None)
manager.start_device_flow("Desk", False)
manager.cancel_device_flow()
"""

TELEMETRY = r"""
from service import branding, telemetry  # branding: the version a crash report names
telemetry.PERSIST_PATH = os.path.join(FOLDER, "pending.json")
telemetry.ENDPOINT_URL = BACKEND + "/api/telemetry"
telemetry.HTTP_TIMEOUT_S = TIMEOUT_S
telemetry.FLUSH_INTERVAL_S = 0
"""

# The flush thread uploads the first batch.
TELEMETRY_FLUSH = TELEMETRY + RECORD_IMPORTS + r"""
collector = telemetry.TelemetryCollector({"telemetry_opt_in": True}, lambda config: None)
collector.record("draft_pick", "mkm", {"n": 1})
flushed = []
after_each_call(collector, "_flush_once", flushed)
collector.start()
wait_until(lambda: flushed)
"""

# A crash report goes out on a thread of its own.
CRASH_REPORT = TELEMETRY + RECORD_IMPORTS + r"""
collector = telemetry.TelemetryCollector({"telemetry_opt_in": True}, lambda config: None)
reported = []
after_each_call(collector, "_post_crash", reported)
collector.record_crash(ValueError, ValueError("x"), "tb")
wait_until(lambda: reported)
"""

# A format's archetype index is fetched, then read from the cache when the
# fetch left one.
INDEX_FETCH = r"""
from service import fieldlens, paths
paths.point_at(config_dir=FOLDER)
fieldlens.INDEX_URL = BACKEND + "/api/archetype-index/{fmt}"
fieldlens.FETCH_TIMEOUT_S = TIMEOUT_S
""" + RECORD_IMPORTS + r"""
fieldlens.fetch_format_index("modern")
fieldlens.fetch_format_index("modern")
"""

# The bridge asks the backend for an opponent's history.
PLAYER_HISTORY = r"""
from service import api
api.BACKEND_BASE = BACKEND
api.HTTP_TIMEOUT_S = TIMEOUT_S

class SignedIn:
    def signed_in_status(self):
        return {"signed_in": True}

    def get_token(self):
        return "t"
""" + RECORD_IMPORTS + r"""
bridge = api.Api(auth_mgr=SignedIn())
bridge.get_player_history("Someone")
"""

# Both watchers run their first cycles over a match log and a text log, and
# the text-log watcher queues the event of a line written meanwhile.
WATCHERS = r"""
from service import paths, watchers
paths.point_at(game_root=FOLDER, config_dir=FOLDER)
os.makedirs(paths.game_log_dir())
with open(os.path.join(paths.game_log_dir(), "Match_GameLog_0a1b.dat"), "w") as f:
    f.write("Turn 1: Alice\n")
os.makedirs(os.path.dirname(paths.text_log_path()))
open(paths.text_log_path(), "w").close()
watchers.POLL_INTERVAL = 0.001

class Events:  # no queue module: the host's queue is the host's import
    def __init__(self):
        self.items = []

    def put(self, item, block=True, timeout=None):
        self.items.append(item)

cycles = []
after_each_call(watchers, "find_active_watch_dir", cycles)
after_each_call(watchers, "find_active_mtgo_log", cycles)
""" + RECORD_IMPORTS + r"""
text_events = Events()
watchers.Watcher(paths.game_log_dir(), Events()).start()
watchers.MtgoLogWatcher(text_events).start()
wait_until(lambda: cycles.count("find_active_watch_dir") >= 2 and cycles.count("find_active_mtgo_log") >= 2)
with open(paths.text_log_path(), "a") as f:
    f.write("12:00:00 [INF] Draft complete, moving to deck building\n")
wait_until(lambda: text_events.items)
"""

# Games are recorded, saved, loaded again and summed up.
MATCHUP_STORE = r"""
from service import kindsorter, tallyhall  # kindsorter: the archetypes' signature cards
""" + RECORD_IMPORTS + r"""
store = tallyhall.MatchupStore(base_dir=FOLDER)
store.record_game(your_archetype="Burn", your_format="Modern", opp_archetype="Tron", result="win")
tallyhall.MatchupStore(base_dir=FOLDER).overview()
store.aggregate()
"""

REQUESTS = {
    "account refresh": ACCOUNT_REFRESH,
    "sign-in poll": SIGN_IN_POLL,
    "sign-in start and cancel": SIGN_IN_START_AND_CANCEL,
    "telemetry flush": TELEMETRY_FLUSH,
    "crash report": CRASH_REPORT,
    "archetype index fetch": INDEX_FETCH,
    "player history": PLAYER_HISTORY,
}
NO_REQUESTS = {
    "watchers' first cycles": WATCHERS,
    "matchup store": MATCHUP_STORE,
}
CASES = [pytest.param(script, kind, id=f"{name}, backend {kind}")
         for name, script in REQUESTS.items() for kind in ("answers", "401s", "times out", "refuses")]
CASES += [pytest.param(script, "answers", id=name) for name, script in NO_REQUESTS.items()]


def is_sibling(name):
    # The host's own modules, and the web view, are imported where they are used.
    return name.split(".")[0] in ("service", "webview")


@pytest.mark.parametrize("script, backend_kind", CASES)
def test_calls_import_no_standard_module(backends, tmp_path, script, backend_kind):
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join(p for p in (TESTS_FOLDER, env.get("PYTHONPATH")) if p)
    # Unbuffered: the modules' threads may print as the child ends (see
    # child_process.UNBUFFERED_PYTHON).
    run = subprocess.run([*UNBUFFERED_PYTHON, "-X", "faulthandler", "-c", PREAMBLE + script + REPORT,
                          backends[backend_kind], str(tmp_path), backend_kind],
                         capture_output=True, text=True, env=env, timeout=300)
    assert run.returncode == 0, run.stderr
    assert report_start(run.stderr) is None, run.stderr
    line = next(line for line in run.stdout.splitlines() if line.startswith("imported:"))
    imported = [name for name in line.removeprefix("imported:").strip().split(",") if name]
    assert [name for name in imported if not is_sibling(name)] == []
