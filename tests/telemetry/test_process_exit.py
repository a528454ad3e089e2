"""The collector's threads, and pages calling it through the bridge, never
crash the process as it exits."""
from process_exit import assert_exits_cleanly, with_backend

# The flush thread uploads without a pause, crash reports go out on threads
# of their own, and a page's worker thread records events and reads the
# status through the bridge, all while the process ends. The intake, which
# takes every upload, is served by the test's own process (see
# process_exit.with_backend).
SCRIPT = r"""
import os, sys, tempfile, threading, time
from service import api, telemetry
telemetry.ENDPOINT_URL = BACKEND + "/empty/api/telemetry"
telemetry.PERSIST_PATH = os.path.join(tempfile.mkdtemp(), "pending.json")
telemetry.FLUSH_INTERVAL_S = 0
telemetry.BATCH_SIZE = 5
collector = telemetry.TelemetryCollector({"telemetry_opt_in": True}, lambda config: None)
collector.start()
bridge = api.Api(telemetry=collector)

def page():
    while True:
        for n in range(20):
            collector.record("draft_pick", "mkm", {"n": n})
        collector._crashes_sent = 0  # no cap on the reports, for the test
        collector.record_crash(ValueError, ValueError("x"), "tb")
        bridge.set_telemetry_enabled(True)

threading.Thread(target=page, daemon=True).start()
time.sleep(float(sys.argv[1]))
"""


def test_exit_while_events_are_flushed_and_crashes_reported_is_clean(child_backend):
    assert_exits_cleanly(with_backend(SCRIPT, child_backend), runs=24)
