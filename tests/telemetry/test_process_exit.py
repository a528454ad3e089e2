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


# Once threading's shutdown has begun (here in an atexit handler) the
# collector's threads are refused, as CPython 3.12 and later refuse them
# (process_exit.py): record_crash and start() raise the refusal, as when the
# system has no thread to give, and the report still counts.
REFUSED_AT_EXIT_SCRIPT = r"""
import atexit, os, tempfile
from service import telemetry
telemetry.PERSIST_PATH = os.path.join(tempfile.mkdtemp(), "pending.json")
collector = telemetry.TelemetryCollector({"telemetry_opt_in": True}, lambda config: None)

def at_exit():
    for name, call in (("crash report", lambda: collector.record_crash(ValueError, ValueError("x"), "tb")),
                       ("flush", collector.start)):
        try:
            call()
        except RuntimeError as e:
            print(name + ":", e)
    print("crash reports counted:", collector._crashes_sent)

atexit.register(at_exit)
"""


def test_threads_asked_for_once_the_exit_has_begun_are_refused():
    refused = "can't create new thread at interpreter shutdown"
    assert_exits_cleanly(REFUSED_AT_EXIT_SCRIPT, runs=1,
                         output=f"crash report: {refused}\nflush: {refused}\ncrash reports counted: 1\n")
