"""The process ends while the modules' threads send their first requests: the
sign-in's account refresh and poller, the collector's flush thread and the
host's threads fetching archetype indexes. A first request is where a
module that imported its standard modules late would be inside an import
as the interpreter finalizes. The script imports none of the standard
modules the requests use (json, urllib, http.client) before the modules'
threads would: the backend is served by the test's own process."""
from process_exit import assert_exits_cleanly

# BACKEND and FOLDER come first, from the test. The uploads and the index
# fetches are rejected: their failures raise urllib's errors. The sign-in
# starts on a host thread, as a page starts it, and its poller goes on there.
SCRIPT = r"""
import os, sys, threading, time
from service import auth, fieldlens, paths, telemetry

folder = os.path.join(FOLDER, str(os.getpid()))
paths.point_at(config_dir=folder)
telemetry.PERSIST_PATH = os.path.join(folder, "pending.json")
telemetry.ENDPOINT_URL = BACKEND + "/rejects/api/telemetry"
telemetry.FLUSH_INTERVAL_S = 0
fieldlens.INDEX_URL = BACKEND + "/rejects/api/archetype-index/{fmt}"
auth.AUTH_API_BASE = BACKEND + "/answers/api/auth"
auth._ME_FIRST_WAIT_S = 0
auth.ME_REFRESH_INTERVAL_S = 0.001

collector = telemetry.TelemetryCollector({"telemetry_opt_in": True}, lambda config: None)
collector.record("draft_pick", "mkm", {})
collector.start()
auth.AuthManager({"auth_token": "t"}, lambda config: None).start()
signing_in = auth.AuthManager({}, lambda config: None)
threading.Thread(target=signing_in.start_device_flow, args=("Desk", False), daemon=True).start()

def fetch_indexes():
    while True:
        fieldlens.fetch_format_index("modern")

for _ in range(2):
    threading.Thread(target=fetch_indexes, daemon=True).start()
time.sleep(float(sys.argv[1]))
"""


def test_exit_while_the_threads_send_their_first_requests_is_clean(backend, tmp_path):
    assert_exits_cleanly(f"BACKEND, FOLDER = {backend!r}, {str(tmp_path)!r}\n" + SCRIPT, runs=24)
