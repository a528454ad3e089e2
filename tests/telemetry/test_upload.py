"""Signed batch uploads against the fake intake: the request, batching,
failures, back-off, the flush thread and shutdown."""
import collections
import json
import os
import sys
import threading
import time

import pytest

from child_process import run_bounded
from interrupted_request import BACKENDS, REQUEST_TIMEOUT_S, SIGNALS, WaitingBackend, finish, interrupt, start_child
from raising_stdout import SIGNAL_EXCEPTIONS, assert_leaves_with_the_signal, raise_in_the_next_print
from service import telemetry
from telemetry_fakes import Answer, buffered_numbers, record_events

BACK_OFF = 61  # seconds to move the last attempt back so that a 60-second back-off has passed


def uploaded_numbers(upload):
    return [e["data"]["n"] for e in upload.events]


def pending_numbers(path):
    return [e["data"]["n"] for e in json.loads(path.read_text())["events"]]


def test_a_batch_is_posted_signed_with_its_headers_in_order(collector, intake):
    c = collector()
    c.record("deck_used", "mkm", {"name": "Æther Vial", "count": 4})
    before = int(time.time())
    c._flush_once()
    (upload,) = intake.wait_for(1)
    assert upload.path == "/api/telemetry"
    assert upload.signature_ok
    ours = [(k, v) for k, v in upload.headers
            if k in ("Content-Type", "X-QV-Timestamp", "X-QV-Signature", "User-Agent")]
    assert [k for k, _ in ours] == ["Content-Type", "X-QV-Timestamp", "X-QV-Signature", "User-Agent"]
    assert upload.header("Content-Type") == "application/json"
    assert upload.header("User-Agent") == "quorvane-client/0.1"
    assert before <= int(upload.header("X-QV-Timestamp")) <= time.time()
    assert len(upload.header("X-QV-Signature")) == 64
    # Compact, ASCII only, keys in the event's order.
    body = upload.body.decode("ascii")
    assert body.startswith('{"events":[{"event_id":"') and ", " not in body and ": " not in body
    assert '"data":{"name":"\\u00c6ther Vial","count":4}}]}' in body
    assert list(upload.events[0]) == ["event_id", "user_anon_id", "type", "set", "timestamp", "data"]
    assert len(c._buffer) == 0 and c._retry_delay == 0


@pytest.mark.parametrize("method, value", [("_post_batch", ()), ("_post_batch", None),
                                           ("_post_crash", collections.OrderedDict()), ("_post_crash", [])])
def test_the_posts_take_exactly_a_list_and_exactly_a_dict(collector, intake, method, value):
    with pytest.raises(TypeError):
        getattr(collector(), method)(value)
    assert intake.uploads == []


def test_a_signature_made_with_another_key_does_not_verify(collector, intake, monkeypatch):
    monkeypatch.setattr(telemetry, "_BUNDLED_SECRET", "0" * 96)
    c = collector()
    record_events(c, 1)
    c._flush_once()
    assert not intake.wait_for(1)[0].signature_ok


def test_record_never_uploads_and_flushes_send_batches_of_25_in_order(collector, intake):
    c = collector()
    record_events(c, 60)
    assert intake.uploads == []
    for _ in range(3):
        c._flush_once()
    uploads = intake.wait_for(3)
    assert [uploaded_numbers(u) for u in uploads] == [list(range(0, 25)), list(range(25, 50)),
                                                      list(range(50, 60))]
    c._flush_once()
    assert len(intake.uploads) == 3


def test_an_empty_buffer_sends_nothing_and_marks_no_attempt(collector, intake):
    c = collector()
    c._flush_once()
    assert intake.uploads == [] and c._last_flush_attempt == 0.0


def test_opted_out_flushes_send_nothing_and_keep_the_buffer(collector, intake):
    c = collector()
    record_events(c, 3)
    c.set_enabled(False)
    c._flush_once()
    assert intake.uploads == [] and buffered_numbers(c) == [0, 1, 2]


@pytest.mark.parametrize("status", [301, 302, 307, 404, 500, 503])
def test_every_status_from_300_up_fails_the_upload(collector, intake, capsys, status):
    intake.answer(status)
    c = collector()
    record_events(c, 3)
    c._flush_once()
    assert capsys.readouterr().out == f"[telemetry] post failed: server returned {status}\n"
    assert intake.redirected == []              # a redirect is not followed
    assert buffered_numbers(c) == [0, 1, 2]
    assert c._retry_delay == 60


def test_an_answer_past_the_bound_fails_the_upload(collector, intake, capsys, monkeypatch):
    monkeypatch.setattr(telemetry, "_MAX_ANSWER_BYTES", 1)  # the intake answers with b"{}"
    c = collector()
    record_events(c, 3)
    c._flush_once()
    assert capsys.readouterr().out == "[telemetry] post failed: <urlopen error answer larger than 1 bytes>\n"
    assert buffered_numbers(c) == [0, 1, 2]


def test_no_answer_in_time_fails_and_the_batch_goes_back(collector, intake, capsys, monkeypatch):
    monkeypatch.setattr(telemetry, "HTTP_TIMEOUT_S", 0.3)
    intake.answer(Answer(200, release=threading.Event()))  # never set free: no answer comes
    c = collector()
    record_events(c, 2)
    c._flush_once()
    assert capsys.readouterr().out.startswith("[telemetry] post failed: ")
    assert buffered_numbers(c) == [0, 1]


def test_no_intake_at_all_fails_with_the_connection_error(collector, capsys, monkeypatch):
    monkeypatch.setattr(telemetry, "ENDPOINT_URL", "http://127.0.0.1:9/api/telemetry")
    c = collector()
    record_events(c, 1)
    c._flush_once()
    out = capsys.readouterr().out
    assert out.startswith("[telemetry] post failed: ") and "server returned" not in out
    assert buffered_numbers(c) == [0]


def test_back_off_grows_to_600_holds_the_batch_and_resets_on_success(collector, intake):
    c = collector()
    record_events(c, 30)
    delays = []
    for attempt in range(6):
        intake.answer(500)
        c._last_flush_attempt -= 601
        c._flush_once()
        delays.append(c._retry_delay)
        c._flush_once()                          # within the back-off: nothing is sent
        assert len(intake.uploads) == attempt + 1
    assert delays == [60, 120, 240, 480, 600, 600]
    # Each attempt sent the same events, in order, each time signed anew.
    assert all(intake.event_ids(i) == intake.event_ids(0) for i in range(6))
    assert all(u.signature_ok for u in intake.uploads)
    assert buffered_numbers(c) == list(range(30))
    c._last_flush_attempt -= 601
    c._flush_once()
    assert c._retry_delay == 0 and buffered_numbers(c) == list(range(25, 30))


def test_the_back_off_counts_from_the_start_of_the_failed_attempt(collector, intake):
    intake.answer(500)
    c = collector()
    record_events(c, 1)
    c._flush_once()
    started = c._last_flush_attempt
    for passed, sent in [(30, 1), (59, 1), (BACK_OFF, 2)]:
        c._last_flush_attempt = started - passed
        c._flush_once()
        assert len(intake.uploads) == sent, passed


def test_the_stamp_and_the_back_off_run_on_the_clock_that_time_time_gives(collector, intake, monkeypatch):
    start = 1_700_000_000.75
    clock = [start]
    monkeypatch.setattr(time, "time", lambda: clock[0])
    intake.answer(500)
    c = collector()
    record_events(c, 1)
    c._flush_once()
    (upload,) = intake.wait_for(1)
    assert upload.header("X-QV-Timestamp") == "1700000000" and upload.signature_ok
    assert c._last_flush_attempt == start and type(c._last_flush_attempt) is float
    for passed, sent in [(59.9, 1), (60, 2)]:
        clock[0] = start + passed
        c._flush_once()
        assert len(intake.uploads) == sent, passed


def test_a_failed_batch_goes_back_before_newer_events_and_a_full_buffer_drops_the_newest(collector, intake,
                                                                                          monkeypatch):
    monkeypatch.setattr(telemetry, "MAX_BUFFER", 5)
    monkeypatch.setattr(telemetry, "BATCH_SIZE", 3)
    c = collector()
    record_events(c, 5)
    real_post = c._post_batch

    def post_while_events_arrive(batch):
        record_events(c, 2, start=100)           # the buffer fills while the request runs
        intake.answer(500)
        real_post(batch)

    c._post_batch = post_while_events_arrive
    c._flush_once()
    assert buffered_numbers(c) == [0, 1, 2, 3, 4]


# ---------------------------------------------------------------------------
# The flush thread and shutdown


def started_flush_thread(c):
    before = set(threading.enumerate())
    c.start()
    (thread,) = [t for t in set(threading.enumerate()) - before if t._target == c._flush_loop]
    return thread


def test_the_flush_thread_flushes_at_once_then_each_interval_and_ends_after_stop(collector, intake):
    c = collector()
    record_events(c, 2)
    thread = started_flush_thread(c)
    assert thread.daemon
    intake.wait_for(1)
    record_events(c, 1, start=2)
    intake.wait_for(2)
    assert [uploaded_numbers(u) for u in intake.uploads] == [[0, 1], [2]]
    c.stop()
    thread.join(60)
    assert not thread.is_alive()


def test_stop_during_back_off_sends_nothing_and_writes_everything(collector, intake, pending_path):
    intake.answer(500)
    c = collector()
    record_events(c, 30)
    c._flush_once()
    c.stop()
    assert len(intake.uploads) == 1
    assert [e["data"]["n"] for e in json.loads(pending_path.read_text())["events"]] == list(range(30))


def test_stop_sends_one_last_batch_and_persists_the_rest(collector, intake, pending_path, capsys):
    c = collector()
    record_events(c, 30)
    c.stop()
    assert [uploaded_numbers(u) for u in intake.uploads] == [list(range(25))]
    assert [e["data"]["n"] for e in json.loads(pending_path.read_text())["events"]] == list(range(25, 30))
    assert c._stop is True


def test_a_second_stop_does_nothing(collector, intake, pending_path, capsys):
    c = collector()
    record_events(c, 30)
    c.stop()
    capsys.readouterr()
    record_events(c, 1, start=30)                # kept in memory only
    c.stop()
    assert len(intake.uploads) == 1
    assert capsys.readouterr().out == ""
    assert len(json.loads(pending_path.read_text())["events"]) == 5


def test_stop_removes_a_restored_file_it_could_not_delete_once_its_events_are_sent(collector, intake,
                                                                                    pending_path, monkeypatch):
    pending_path.write_text(json.dumps({"events": [{"data": {"n": 7}}]}))
    real_remove = os.remove
    monkeypatch.setattr(os, "remove", lambda path: (_ for _ in ()).throw(PermissionError(13, "denied")))
    c = collector()
    monkeypatch.setattr(os, "remove", real_remove)
    assert pending_path.exists() and buffered_numbers(c) == [7]
    c.stop()                                     # sends the restored event
    assert uploaded_numbers(intake.uploads[0]) == [7]
    assert not pending_path.exists()
    assert len(collector()._buffer) == 0         # nothing is sent twice


def test_stop_keeps_an_unreadable_file_it_never_restored(collector, pending_path):
    pending_path.write_text("not json")
    collector().stop()
    assert pending_path.read_text() == "not json"


def test_stop_waits_for_the_flush_threads_upload_before_it_persists(collector, intake, pending_path, capsys):
    answer = Answer(500, release=threading.Event())
    intake.answer(answer)
    c = collector()
    record_events(c, 3)
    thread = started_flush_thread(c)
    intake.wait_for(1)                           # the flush thread holds the batch
    assert len(c._buffer) == 0
    own_flush = c._flush_once

    def flush_then_let_the_answer_go():
        # stop()'s own flush, before its wait: the answer comes while stop() runs.
        own_flush()
        answer.release.set()

    c._flush_once = flush_then_let_the_answer_go
    c.stop()
    assert answer.release.is_set()
    assert [e["data"]["n"] for e in json.loads(pending_path.read_text())["events"]] == [0, 1, 2]
    thread.join(60)
    assert not thread.is_alive()
    out = capsys.readouterr().out
    assert out.index("[telemetry] post failed: server returned 500") < out.index("[telemetry] persisted 3")


def test_flush_thread_failures_of_a_cycle_are_printed_and_the_loop_goes_on(collector, intake, capsys):
    c = collector()
    calls = []

    def failing_flush():
        calls.append(1)
        raise ValueError("broken settings")

    c._flush_once = failing_flush
    thread = started_flush_thread(c)
    deadline = time.monotonic() + 60
    while len(calls) < 2 and time.monotonic() < deadline:
        time.sleep(0.05)
    c._stop = True
    thread.join(60)
    assert len(calls) >= 2
    assert "[telemetry] flush failed: broken settings\n" in capsys.readouterr().out


def test_a_process_exits_cleanly_while_its_collector_threads_run(tmp_path):
    # Flush threads and crash reports waiting on an intake that never answers
    # must not crash the interpreter as it finalizes.
    script = f"""
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from child_process import step
from service import telemetry

arrived = threading.Semaphore(0)

class Slow(BaseHTTPRequestHandler):
    def do_POST(self):
        arrived.release()
        threading.Event().wait()
    def log_message(self, *args):
        pass

server = ThreadingHTTPServer(("127.0.0.1", 0), Slow)
server.daemon_threads = True
threading.Thread(target=server.serve_forever, daemon=True).start()
telemetry.ENDPOINT_URL = f"http://127.0.0.1:{{server.server_address[1]}}/api/telemetry"
telemetry.PERSIST_PATH = {str(tmp_path / "pending.json")!r}
for _ in range(5):
    c = telemetry.TelemetryCollector({{"telemetry_opt_in": True}}, lambda cfg: None)
    c.record("x", "", {{}})
    c.record_crash(ValueError, ValueError("x"), "tb")
    c.start()
# Each collector's first flush and its crash report are under way.
step("every upload reaches the intake")
for _ in range(10):
    arrived.acquire()
step("the process exits while the uploads wait")
print("exiting", flush=True)
"""
    run = run_bounded([sys.executable, "-c", script], 120, env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    assert run.returncode == 0, run.stderr
    assert run.stdout.endswith("exiting\n")


@pytest.mark.parametrize("late_status, newer, on_disk_after", [
    (500, 3, list(range(28))),           # the batch comes back: it is on disk already
    (200, 3, list(range(25, 28))),       # the batch went out: the file lets it go
    (200, 0, None),                      # and goes when nothing else is left in it
])
def test_stop_writes_the_batch_an_upload_still_under_way_holds(collector, intake, pending_path, monkeypatch,
                                                                late_status, newer, on_disk_after):
    # The upload keeps the long time-out it started with; stop() waits for it
    # only as long as the short one set meanwhile, and the answer comes after.
    answer = Answer(late_status, release=threading.Event())
    intake.answer(answer)
    c = collector()
    record_events(c, 25)
    thread = started_flush_thread(c)
    intake.wait_for(1)                           # the flush thread holds the batch
    monkeypatch.setattr(telemetry, "HTTP_TIMEOUT_S", 0.2)
    record_events(c, newer, start=25)
    c.set_enabled(False)                         # stop() itself sends nothing
    c.stop()
    assert pending_numbers(pending_path) == list(range(25 + newer))
    answer.release.set()
    thread.join(60)
    assert not thread.is_alive()
    assert len(intake.uploads) == 1
    if on_disk_after is None:
        assert not pending_path.exists()
    else:
        assert pending_numbers(pending_path) == on_disk_after
    assert buffered_numbers(c) == (on_disk_after or [])


# A collector of the child process, its pending-events file in the child's folder.
CHILD_COLLECTOR = f"""
from service import telemetry
telemetry.ENDPOINT_URL = BASE + "/api/telemetry"
telemetry.PERSIST_PATH = FOLDER + "/pending.json"
telemetry.HTTP_TIMEOUT_S = {REQUEST_TIMEOUT_S}
c = telemetry.TelemetryCollector({{"telemetry_opt_in": True, "user_anon_id": "anon-1"}}, lambda cfg: None)
"""


@pytest.mark.parametrize("signum, raised", SIGNALS)
@pytest.mark.parametrize("backend_kind", BACKENDS)
def test_a_signal_during_an_upload_puts_its_batch_back_and_leaves_the_pending_file(tmp_path, backend_kind,
                                                                                   signum, raised):
    # Restored events: a batch of them that went out would leave the file.
    path = tmp_path / "pending.json"
    path.write_text(json.dumps({"events": [{"event_id": f"id-{n}", "data": {"n": n}} for n in range(30)]}))
    before = path.read_bytes(), path.stat().st_mtime_ns
    script = CHILD_COLLECTOR + """
print(outcome(c._flush_once))
print([e["data"]["n"] for e in c._buffer], c._in_flight, c._retry_delay)
"""
    with WaitingBackend(backend_kind) as backend:
        out = interrupt(script, backend, signum, tmp_path)
    assert out == f"[telemetry] restored 30 pending events\n{raised}\n{list(range(30))} [] 0\n"
    assert (path.read_bytes(), path.stat().st_mtime_ns) == before


@pytest.mark.parametrize("signum, raised", SIGNALS)
@pytest.mark.parametrize("backend_kind", BACKENDS)
def test_a_signal_during_the_last_upload_of_stop_still_writes_the_pending_events(tmp_path, backend_kind, signum,
                                                                                raised):
    path = tmp_path / "pending.json"
    script = CHILD_COLLECTOR + """
for n in range(30):
    c.record("draft_pick", "mkm", {"n": n})
print(outcome(c.stop))
"""
    with WaitingBackend(backend_kind) as backend:
        out = interrupt(script, backend, signum, tmp_path)
    assert out == f"[telemetry] persisted 30 pending events to {path}\n{raised}\n"
    assert pending_numbers(path) == list(range(30))


# The child's collector with `count` events, whose stop() the signal meets in
# a step of its own: the child's main thread is signalled by another thread
# that sees the step.
def signalled_stop(tmp_path, signum, count, setup, signal_when):
    script = CHILD_COLLECTOR + f"""
import os, signal, threading, time

class Tee:
    # A host's stdout that keeps a log too: Python code, so the handlers that
    # became due run in its write.
    def __init__(self, out):
        self.out, self.log = out, []
    def write(self, text):
        self.log.append(text)
        return self.out.write(text)
    def flush(self):
        self.out.flush()

sys.stdout = Tee(sys.stdout)
for n in range({count}):
    c.record("draft_pick", "mkm", {{"n": n, "pad": "x" * 20000}})
signalled = threading.Event()
{setup}
def signal_in_the_step():
    while not ({signal_when}):
        pass
    signal.pthread_kill(threading.main_thread().ident, {int(signum)})
    signalled.set()
threading.Thread(target=signal_in_the_step, daemon=True).start()
print(outcome(c.stop))
"""
    with WaitingBackend("silent") as backend, start_child(script, backend, tmp_path) as child:
        status, out, err = finish(child)
    assert status == 0, err
    return out


# The flush thread's upload holds the batch of ten events at a backend that
# never answers; the signal comes once stop() waits for that upload to end.
# stop() is a waiter of the condition a few steps before it blocks in the
# wait. CPython runs a signal's handler at its checks between steps of Python
# code, or when the signal cuts a blocking call short: a signal that came
# after the last check and before the block would wait with the wait, for the
# request's ten-minute time-out. So the signal comes a while after stop() is
# a waiter, once it blocks.
WAITING_FOR_THE_FLUSH_THREAD = (10, """
telemetry.FLUSH_INTERVAL_S = 3600
c.start()
while not c._in_flight:
    time.sleep(0.01)

def stop_waits_for_the_flush():
    if not c._flush_done._waiters:
        return False
    time.sleep(0.2)
    return True
""", "stop_waits_for_the_flush()")

# Nothing to send: stop() goes straight to the write, and the signal comes
# while the file is written, which the main thread does without the GIL, so
# the handler runs in the next print, in the host's stdout. A full
# buffer of large events: the thread that signals has the GIL once the main
# thread lets it go for the write, and the write lasts long enough for it to
# see the file.
WRITING_THE_PENDING_FILE = (1000, """
c.set_enabled(False)
written = [FOLDER + "/pending.json.tmp", FOLDER + "/pending.json"]
""", "any(os.path.exists(f) for f in written)")


# Another thread holds the collector's lock (as the flush thread does while
# it settles an upload) until after the signal, which comes once the main
# thread is in stop(): stop() asks for the lock first thing, so the signal
# mostly cuts that wait short, and otherwise meets the first Python code
# after it.
WAITING_FOR_THE_LOCK = (10, """
c.set_enabled(False)

def hold_until_signalled():
    signalled.wait()
    time.sleep(0.5)
    c._lock.release()

def stop_asks_for_the_lock():
    if sys._current_frames()[threading.main_thread().ident].f_code.co_name != "outcome":
        return False
    time.sleep(0.2)
    return True

c._lock.acquire()
threading.Thread(target=hold_until_signalled, daemon=True).start()
""", "stop_asks_for_the_lock()")


@pytest.mark.parametrize("signum, raised", SIGNALS)
@pytest.mark.parametrize("count, setup, signal_when",
                         [WAITING_FOR_THE_LOCK, WAITING_FOR_THE_FLUSH_THREAD, WRITING_THE_PENDING_FILE],
                         ids=["waiting for the lock", "waiting for the flush thread", "writing the pending file"])
def test_a_signal_during_stop_leaves_it_with_every_event_written(tmp_path, signum, raised, count, setup,
                                                                 signal_when):
    out = signalled_stop(tmp_path, signum, count, setup, signal_when)
    path = tmp_path / "pending.json"
    assert out.splitlines()[-1] == raised
    assert pending_numbers(path) == list(range(count))


@pytest.mark.parametrize("exception", SIGNAL_EXCEPTIONS)
@pytest.mark.parametrize("upload", [None, 500], ids=["opted out", "upload fails"])
def test_a_signal_in_a_print_of_stop_leaves_it_with_every_event_written(collector, intake, pending_path,
                                                                        monkeypatch, exception, upload):
    c = collector(opted_in=upload is not None)
    if upload is None:
        record_events_while_opted_in(c, 30)
    else:
        intake.answer(upload)
        record_events(c, 30)
    stdout = raise_in_the_next_print(monkeypatch, exception)
    assert_leaves_with_the_signal(c.stop)
    assert pending_numbers(pending_path) == list(range(30))
    # The "persisted" line is the one a raising print kept back only when
    # nothing came before it.
    persisted = f"[telemetry] persisted 30 pending events to {pending_path}\n"
    assert stdout.text == ("" if upload is None else persisted)


def record_events_while_opted_in(c, count):
    c.set_enabled(True)
    record_events(c, count)
    c.set_enabled(False)


@pytest.mark.parametrize("exception", SIGNAL_EXCEPTIONS)
def test_a_signal_in_the_restores_print_leaves_the_constructor_and_the_file_as_it_was(collector, pending_path,
                                                                                     monkeypatch, exception):
    pending_path.write_text(json.dumps({"events": [{"data": {"n": n}} for n in range(3)]}))
    before = pending_path.read_bytes()
    raise_in_the_next_print(monkeypatch, exception)
    assert_leaves_with_the_signal(collector)
    assert pending_path.read_bytes() == before


def test_a_signal_that_cuts_the_write_of_stop_short_gets_the_events_written_all_the_same(collector, pending_path,
                                                                                         monkeypatch, capsys):
    c = collector(opted_in=False)
    record_events_while_opted_in(c, 30)
    dumps = json.dumps
    interrupted = []

    def interrupted_once(*args, **kwargs):
        if not interrupted:
            interrupted.append(True)
            raise KeyboardInterrupt
        return dumps(*args, **kwargs)

    monkeypatch.setattr(json, "dumps", interrupted_once)
    with pytest.raises(KeyboardInterrupt):
        c.stop()
    monkeypatch.undo()
    assert pending_numbers(pending_path) == list(range(30))
    assert capsys.readouterr().out == f"[telemetry] persisted 30 pending events to {pending_path}\n"
