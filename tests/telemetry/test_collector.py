"""The collector's own side: consent, events, the buffer, crash reports and
the pending-events file."""
import json
import os
import re
import subprocess
import sys
import threading

import pytest

from service import telemetry
from telemetry_fakes import buffered_numbers, join_crash_reports, record_events

UUID4 = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")


@pytest.mark.parametrize("config", [{}, {"user_anon_id": ""}, {"user_anon_id": None}])
def test_a_missing_anonymous_id_is_made_once_and_saved_at_once(collector, saves, config):
    c = collector(config, opted_in=False)
    assert UUID4.match(config["user_anon_id"])
    assert saves == [config]
    assert c.config is config
    assert not c.is_enabled()


def test_an_existing_anonymous_id_is_kept_and_nothing_is_saved(collector, saves):
    config = {"user_anon_id": "anon-1", "other": 1}
    collector(config, opted_in=False)
    assert config == {"user_anon_id": "anon-1", "other": 1}
    assert saves == []


def test_construction_refuses_what_is_not_a_dict_and_passes_save_failures():
    with pytest.raises(TypeError):
        telemetry.TelemetryCollector(None, print)

    def failing_save(cfg):
        raise OSError("disk full")
    with pytest.raises(OSError, match="disk full"):
        telemetry.TelemetryCollector({}, failing_save)


def test_state_is_made_of_real_python_objects(collector):
    import collections
    c = collector()
    assert isinstance(c._buffer, collections.deque) and c._buffer.maxlen == 1000
    assert type(c._lock) is type(threading.Lock())
    assert (c._stop, c._retry_delay, c._last_flush_attempt) == (False, 0, 0.0)
    assert not hasattr(c, "_crashes_sent")


def test_opt_in_is_stored_as_a_boolean_and_saved(collector, saves):
    c = collector(opted_in=False)
    for given, stored in [(1, True), ("", False), ("yes", True), (None, False)]:
        c.set_enabled(given)
        assert c.config["telemetry_opt_in"] is stored
        assert c.is_enabled() is stored
    assert len(saves) == 4


def test_an_event_carries_its_fields_in_order(collector):
    c = collector()
    data = {"pick": "Lightning Bolt"}
    c.record("draft_pick", "mkm", data)
    c.record("match_result", "", {})
    first, second = c._buffer
    assert list(first) == ["event_id", "user_anon_id", "type", "set", "timestamp", "data"]
    assert UUID4.match(first["event_id"]) and first["event_id"] != second["event_id"]
    assert (first["user_anon_id"], first["type"], first["set"]) == ("anon-1", "draft_pick", "MKM")
    assert re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00$", first["timestamp"])
    assert first["data"] is data
    assert second["set"] == ""


def test_set_codes_upper_case_as_python_does(collector):
    c = collector()
    c.record("x", "straße", {})
    assert c._buffer[0]["set"] == "STRASSE"


@pytest.mark.parametrize("opted_in", [True, False])
@pytest.mark.parametrize("args", [(None, "MKM", {}), ("x", None, {}), ("x", "MKM", None), ("x", "MKM", []),
                                  (b"x", "MKM", {})])
def test_record_refuses_wrong_types_whatever_the_opt_in(collector, opted_in, args):
    c = collector(opted_in=opted_in)
    with pytest.raises(TypeError):
        c.record(*args)
    assert len(c._buffer) == 0


def test_opted_out_records_nothing(collector):
    c = collector(opted_in=False)
    record_events(c, 3)
    assert len(c._buffer) == 0


def test_the_buffer_drops_its_oldest_event_when_full(collector):
    c = collector()
    record_events(c, 1001)
    assert len(c._buffer) == 1000
    assert buffered_numbers(c)[0] == 1 and buffered_numbers(c)[-1] == 1000


def test_now_iso_is_utc_at_whole_seconds():
    assert re.match(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00$", telemetry._now_iso())


# ---------------------------------------------------------------------------
# Crash reports


def crash_reports(intake):
    return [u.events[0] for u in intake.uploads]


def test_at_most_three_crash_reports_each_on_its_own_thread(collector, intake, capsys, monkeypatch):
    c = collector()
    seen = []

    class Spy(threading.Thread):
        def start(self):
            if self._target == c._post_crash:   # not the intake's own threads
                seen.append((self.name, self.daemon))
            super().start()

    monkeypatch.setattr(threading, "Thread", Spy)
    for _ in range(4):
        c.record_crash(ValueError, ValueError("boom"), "Traceback ...")
    join_crash_reports()
    assert seen == [("crash-report", True)] * 3
    assert c._crashes_sent == 3
    assert len(intake.uploads) == 3 and all(u.signature_ok for u in intake.uploads)
    assert capsys.readouterr().out.count("[telemetry] crash report sent\n") == 3


def test_a_crash_report_carries_the_cut_message_and_traceback(collector, intake):
    c = collector()
    message = "é" * 500                 # characters, not bytes, are counted
    stack = "".join(chr(0x410 + i % 32) for i in range(5000))
    c.record_crash(KeyError, RuntimeError(message), stack)
    c.record_crash("NotAType", "plain text", "")
    join_crash_reports()
    first, second = sorted(crash_reports(intake), key=lambda e: e["data"]["error"] != "KeyError")
    assert (first["type"], first["set"], first["user_anon_id"]) == ("crash", "APP", "anon-1")
    assert list(first["data"]) == ["error", "message", "stack", "version"]
    assert first["data"] == {"error": "KeyError", "message": message[:400], "stack": stack[-4000:],
                             "version": "0.1.0"}
    assert second["data"]["error"] == "NotAType"
    assert (second["data"]["message"], second["data"]["stack"]) == ("plain text", "")
    assert len(c._buffer) == 0


def test_a_crash_report_without_the_branding_module_says_version_unknown(collector, intake, monkeypatch):
    monkeypatch.setitem(sys.modules, "service.branding", None)
    collector().record_crash(ValueError, ValueError("x"), "tb")
    join_crash_reports()
    assert crash_reports(intake)[0]["data"]["version"] == "?"


def test_a_failed_crash_report_is_dropped_but_counted(collector, intake, capsys, pending_path):
    intake.answer(500)
    c = collector()
    c.record_crash(ValueError, ValueError("x"), "tb")
    join_crash_reports()
    assert "[telemetry] crash report failed: server returned 500\n" in capsys.readouterr().out
    assert c._crashes_sent == 1 and len(c._buffer) == 0
    c.stop()
    assert not pending_path.exists()


def test_crash_reports_need_the_users_consent(collector, intake):
    c = collector(opted_in=False)
    before = set(threading.enumerate())
    c.record_crash(ValueError, ValueError("secret path /home/me"), "Traceback ...")
    assert set(threading.enumerate()) - before == set()
    assert not hasattr(c, "_crashes_sent")
    assert intake.uploads == []


def test_crash_report_refuses_a_traceback_that_is_not_text(collector, intake):
    c = collector()
    with pytest.raises(TypeError):
        c.record_crash(ValueError, ValueError("x"), None)
    assert not hasattr(c, "_crashes_sent")


def test_crash_reports_ignore_the_back_off(collector, intake):
    c = collector()
    c._retry_delay, c._last_flush_attempt = 600, 1e12
    c.record_crash(ValueError, ValueError("x"), "tb")
    join_crash_reports()
    assert len(intake.uploads) == 1
    assert c._retry_delay == 600


# ---------------------------------------------------------------------------
# The pending-events file


def write_pending(path, content):
    if isinstance(content, bytes):
        path.write_bytes(content)
    else:
        path.write_text(content if isinstance(content, str) else json.dumps(content), encoding="utf-8")


def pending_events(path):
    return json.loads(path.read_text(encoding="utf-8"))["events"]


@pytest.mark.parametrize("content", [{"events": []}, {}, {"events": None}])
def test_an_empty_pending_file_is_deleted(collector, pending_path, capsys, content):
    write_pending(pending_path, content)
    c = collector()
    assert len(c._buffer) == 0 and not pending_path.exists()
    assert capsys.readouterr().out == "[telemetry] restored 0 pending events\n"


@pytest.mark.parametrize("content, error", [
    ("not json", "Expecting value: line 1 column 1 (char 0)"),
    ([1, 2], "'list' object has no attribute 'get'"),
    (b'{"events": ["\xff"]}', "'utf-8' codec can't decode byte 0xff"),
])
def test_an_unreadable_pending_file_stays_and_the_collector_starts_empty(collector, pending_path, capsys,
                                                                         content, error):
    write_pending(pending_path, content)
    c = collector()
    assert len(c._buffer) == 0 and pending_path.exists()
    out = capsys.readouterr().out
    assert out.startswith("[telemetry] could not restore pending: " + error)


def test_a_large_pending_file_keeps_its_last_events(collector, pending_path, capsys):
    write_pending(pending_path, {"events": [{"data": {"n": i}} for i in range(1200)]})
    c = collector(opted_in=False)      # the restore does not look at the opt-in
    assert buffered_numbers(c) == list(range(200, 1200))
    assert capsys.readouterr().out == "[telemetry] restored 1200 pending events\n"
    assert len(pending_events(pending_path)) == 1200    # kept until its events are sent


def test_events_left_at_stop_come_back_at_the_next_start(collector, intake, pending_path, capsys):
    intake.answer(500)
    first = collector()
    record_events(first, 30)
    first.stop()
    out = capsys.readouterr().out
    assert "[telemetry] post failed: server returned 500\n" in out
    assert out.endswith(f"[telemetry] persisted 30 pending events to {pending_path}\n")
    text = pending_path.read_text(encoding="utf-8")
    assert text.startswith('{"events": [{"event_id": ')          # spaced, unindented
    assert [e["data"]["n"] for e in pending_events(pending_path)] == list(range(30))
    assert list(first._buffer) == pending_events(pending_path)   # the buffer is kept

    second = collector()
    assert buffered_numbers(second) == list(range(30))
    assert pending_events(pending_path) == list(first._buffer)   # kept until its events are sent


def test_the_pending_file_escapes_characters_outside_ascii(collector, pending_path):
    c = collector(opted_in=False)
    c.set_enabled(True)
    c.record("deck_used", "", {"name": "Æther Vial ☃"})
    c.set_enabled(False)
    c.stop()
    raw = pending_path.read_bytes()
    assert raw.isascii() and b"\\u00c6ther Vial \\u2603" in raw


def test_stop_with_nothing_buffered_writes_no_file(collector, pending_path, capsys):
    collector().stop()
    assert not pending_path.exists()
    assert capsys.readouterr().out == ""


def test_stop_while_opted_out_uploads_nothing_but_keeps_the_events(collector, intake, pending_path):
    c = collector()
    record_events(c, 3)
    c.set_enabled(False)
    c.stop()
    assert intake.uploads == []
    assert [e["data"]["n"] for e in pending_events(pending_path)] == [0, 1, 2]


def test_the_pending_file_is_replaced_whole_or_not_at_all(collector, intake, pending_path, capsys):
    write_pending(pending_path, "kept from before")
    os.mkdir(f"{pending_path}.tmp")     # the new content cannot be written
    c = collector(opted_in=False)
    capsys.readouterr()
    c.set_enabled(True)
    record_events(c, 2)
    c.set_enabled(False)
    c.stop()
    out = capsys.readouterr().out
    assert out.startswith("[telemetry] persist failed: [Errno 21] Is a directory: ")
    assert pending_path.read_text(encoding="utf-8") == "kept from before"
    assert buffered_numbers(c) == [0, 1]


def test_a_successful_persist_leaves_no_temporary_file(collector, pending_path):
    c = collector(opted_in=False)
    c.set_enabled(True)
    record_events(c, 1)
    c.set_enabled(False)
    c.stop()
    assert pending_events(pending_path) and not os.path.exists(f"{pending_path}.tmp")


def test_a_pending_file_under_an_undecodable_name_is_written(collector, tmp_path, monkeypatch, capsys):
    path = os.fsdecode(os.fsencode(str(tmp_path)) + b"/pending-\xff.json")
    monkeypatch.setattr(telemetry, "PERSIST_PATH", path)
    c = collector(opted_in=False)
    c.set_enabled(True)
    record_events(c, 1)
    c.set_enabled(False)
    c.stop()
    assert os.path.exists(path)
    assert "persist failed" not in capsys.readouterr().out
    assert buffered_numbers(collector()) == [0]


@pytest.mark.parametrize("as_bytes", [False, True])
def test_a_pending_path_holding_a_nul_is_refused_and_writes_nothing(collector, tmp_path, monkeypatch, capsys,
                                                                    as_bytes):
    # Cut at the NUL, the path would name the settings file beside it.
    settings = tmp_path / "settings.json"
    settings.write_text("the settings", encoding="utf-8")
    path = str(settings) + "\0telemetry_pending.json"
    monkeypatch.setattr(telemetry, "PERSIST_PATH", os.fsencode(path) if as_bytes else path)
    c = collector(opted_in=False)
    c.set_enabled(True)
    record_events(c, 2)
    c.set_enabled(False)
    c.stop()
    with pytest.raises(ValueError) as refused:  # what open() says of such a path
        open(telemetry.PERSIST_PATH, "w")
    assert capsys.readouterr().out == f"[telemetry] persist failed: {refused.value}\n"
    assert buffered_numbers(c) == [0, 1]
    assert settings.read_text(encoding="utf-8") == "the settings"
    assert os.listdir(tmp_path) == ["settings.json"]


def pending_file_of(numbers):
    return {"events": [{"event_id": f"id-{n}", "data": {"n": n}} for n in numbers]}


@pytest.mark.parametrize("restored, answers, on_disk", [
    (30, [], list(range(30))),                   # nothing sent yet
    (30, [500], list(range(30))),                # a failed upload changes nothing on disk
    (30, [200], list(range(25, 30))),            # what was sent leaves the file
    (30, [200, 200], None),                      # all sent: the file goes
    (1200, [200], list(range(225, 1200))),       # so does what the buffer's cap dropped
])
def test_the_restored_file_keeps_every_event_not_yet_sent(collector, intake, pending_path, capsys,
                                                          restored, answers, on_disk):
    write_pending(pending_path, pending_file_of(range(restored)))
    intake.answer(*answers)
    c = collector()
    for _ in answers:
        c._flush_once()
    if on_disk is None:
        assert not pending_path.exists()
    else:
        assert [e["data"]["n"] for e in pending_events(pending_path)] == on_disk
    assert "persist" not in capsys.readouterr().out


def test_restored_events_outlive_a_process_killed_before_it_stops(collector, pending_path):
    write_pending(pending_path, pending_file_of(range(30)))
    script = f"""
import time
from service import telemetry
telemetry.PERSIST_PATH = {str(pending_path)!r}
telemetry.TelemetryCollector({{"user_anon_id": "anon-1"}}, lambda cfg: None)
time.sleep(60)
"""
    with subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True) as child:
        try:
            assert child.stdout.readline() == "[telemetry] restored 30 pending events\n"
        finally:
            child.kill()
    assert buffered_numbers(collector()) == list(range(30))


def test_a_restored_file_that_cannot_shrink_keeps_its_events_and_says_so(collector, intake, pending_path, capsys):
    write_pending(pending_path, pending_file_of(range(30)))
    os.mkdir(f"{pending_path}.tmp")              # the smaller file cannot be written
    c = collector()
    c._flush_once()
    assert "[telemetry] persist failed: [Errno 21] Is a directory: " in capsys.readouterr().out
    assert len(pending_events(pending_path)) == 30
    assert len(intake.uploads) == 1 and c._retry_delay == 0
