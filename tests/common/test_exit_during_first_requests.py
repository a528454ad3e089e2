"""The process ends while the modules' threads send their first requests: the
sign-in's account refresh and poller, the collector's flush and crash report,
the host's threads fetching archetype indexes, pages asking for a player's
history. A first request is where a module that imported its standard
modules late would be inside an import as the interpreter finalizes. The
scripts import none of the standard modules the requests use (json, urllib,
http.client) before the modules' threads would: the backend is served by the
test's own process. A late import crashed only a few runs in a thousand, so
these runs are a check of the whole exit, not the guard against late imports:
that is test_calls_import_no_standard_module.py."""
import pytest

from process_exit import assert_exits_cleanly

# The sign-in starts on a host thread, as a page starts it; its poller goes on
# from there.
SIGN_IN = r"""
from service import auth
auth.AUTH_API_BASE = BACKEND + "/answers/api/auth"
auth._ME_FIRST_WAIT_S = 0
auth.ME_REFRESH_INTERVAL_S = 0.001
auth.AuthManager({"auth_token": "t"}, lambda config: None).start()
signing_in = auth.AuthManager({}, lambda config: None)
threading.Thread(target=signing_in.start_device_flow, args=("Desk", False), daemon=True).start()
"""

# The uploads and the index fetches below are rejected: their failures raise
# urllib's errors.
TELEMETRY = r"""
from service import telemetry
telemetry.PERSIST_PATH = os.path.join(FOLDER, "pending.json")
telemetry.ENDPOINT_URL = BACKEND + "/rejects/api/telemetry"
telemetry.FLUSH_INTERVAL_S = 0
collector = telemetry.TelemetryCollector({"telemetry_opt_in": True}, lambda config: None)
collector.record("draft_pick", "mkm", {})
collector.start()
collector.record_crash(ValueError, ValueError("x"), "tb")
"""

INDEX_FETCHES = r"""
from service import fieldlens, paths
paths.point_at(config_dir=FOLDER)
fieldlens.INDEX_URL = BACKEND + "/rejects/api/archetype-index/{fmt}"
for fmt in ("modern", "pioneer"):
    threading.Thread(target=fieldlens.fetch_format_index, args=(fmt,), daemon=True).start()
"""

# A user signed in earlier: the manager's stored token goes with the requests.
PLAYER_HISTORY = r"""
from service import api, auth
api.BACKEND_BASE = BACKEND + "/rejects"
bridge = api.Api(auth_mgr=auth.AuthManager({"auth_token": "t"}, lambda config: None))
for name in ("Alice", "Bob"):
    threading.Thread(target=bridge.get_player_history, args=(name,), daemon=True).start()
"""

SHAPES = {
    "sign-in": SIGN_IN,
    "telemetry": TELEMETRY,
    "archetype index fetches": INDEX_FETCHES,
    "player history": PLAYER_HISTORY,
    "all at once": SIGN_IN + TELEMETRY + INDEX_FETCHES + PLAYER_HISTORY,
}


def script(shape, backend, folder):
    """The script of `shape`, BACKEND and FOLDER set, living as long as its
    first argument says."""
    return (f"import os, sys, threading, time\nBACKEND, FOLDER = {backend!r}, {str(folder)!r}\n" + SHAPES[shape]
            + "time.sleep(float(sys.argv[1]))\n")


@pytest.mark.parametrize("shape", SHAPES)
def test_exit_while_the_threads_send_their_first_requests_is_clean(child_backend, tmp_path, shape):
    assert_exits_cleanly(script(shape, child_backend, tmp_path), runs=16)
