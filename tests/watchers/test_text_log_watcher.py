"""The text-log watcher's tail loop: new lines become events, in the pattern
order of the loop, across truncation, replacement and log switches."""
import json
import os
import re

import pytest

import service.watchers as watchers
from conftest import drain
from logtext import DONE, NOISE, deck_used, game_state, pack, pick, sel

TOKEN = "9e8d7c6b-draft"


@pytest.fixture
def log(tmp_path, monkeypatch):
    path = tmp_path / "mtgo.log"
    path.write_text(NOISE)
    monkeypatch.setattr(watchers, "find_active_mtgo_log", lambda: str(path))
    return path


def append(path, text):
    with open(path, "ab") as f:
        f.write(text.encode() if isinstance(text, str) else text)


@pytest.fixture
def tailing(log, events, cycles, capsys):
    """A watcher that has found the log and replayed it."""
    w = watchers.MtgoLogWatcher(out_queue=events)
    cycles(w)
    assert capsys.readouterr().out == f"[mtgo-log] tailing {log}\n"
    return w


def test_constructor(events):
    w = watchers.MtgoLogWatcher(events)
    assert (w.queue, w._path, w._offset, w.daemon) == (events, "", 0, True)


def test_first_cycle_replays_then_tails_only_new_lines(log, events, cycles, capsys):
    append(log, pick(TOKEN, [sel(1)]))
    w = watchers.MtgoLogWatcher(events)
    cycles(w)
    assert capsys.readouterr().out.splitlines() == [
        "[mtgo-log] recovered 1 draft picks from log (token 9e8d7c6b)", f"[mtgo-log] tailing {log}"]
    assert [e["kind"] for e in drain(events)] == ["draft_picks_only"]
    append(log, pick(TOKEN, [sel(2)]))
    cycles(w)
    assert drain(events) == [{"kind": "draft_pick", "data": {"Selections": [sel(2)], "DraftToken": TOKEN}}]


def test_each_kind_of_line_becomes_its_event(log, events, cycles, tailing):
    append(log, game_state(3, 44, {"Players": []}) + pack(TOKEN, cards=(5,)) + pick(TOKEN, [sel(5)])
           + DONE + deck_used("Bob", 2, [{"CatalogID": 1}]) + NOISE)
    cycles(tailing)
    got = drain(events)
    assert got == [
        {"kind": "game_state", "game_id": 3, "match_id": 44, "data": {"Players": []}},
        {"kind": "draft_pack", "data": {"PendingPick": {"CardsAvailable": [{"CatalogID": 5}]}, "DraftToken": TOKEN}},
        {"kind": "draft_pick", "data": {"Selections": [sel(5)], "DraftToken": TOKEN}},
        {"kind": "draft_done"},
        {"kind": "deck_used", "username": "Bob", "game_id": 2, "deck": [{"CatalogID": 1}]},
    ]
    assert [list(e) for e in got][0] == ["kind", "game_id", "match_id", "data"]
    assert list(got[4]) == ["kind", "username", "game_id", "deck"]


def test_the_first_matching_pattern_decides(log, events, cycles, tailing, monkeypatch):
    monkeypatch.setattr(watchers, "DECK_USED_RE", re.compile(r"both (\w+) (\d+) (\[\])"))
    monkeypatch.setattr(watchers, "DRAFT_PACK_RE", re.compile(r"both \w+ \d+ .*(\{\})"))
    append(log, "both Alice 1 [] {}\n"
                + game_state(1, 2, {"note": "Draft complete"})
                + "Draft complete; Deck used by Al in game 1: []\n")
    cycles(tailing)
    assert [e["kind"] for e in drain(events)] == ["draft_pack", "game_state", "draft_done"]


def test_rejected_or_broken_lines_are_skipped_alone(log, events, cycles, tailing):
    append(log, "Draft pack shown: {\"not\": \"a draft\"]}\n"
                "Twitch Info|Game Play Status Update game=1 match=2 {broken}\n"
                "Deck used by Al in game 1: [broken\n"
                + DONE)
    cycles(tailing)
    assert drain(events) == [{"kind": "draft_done"}]


def test_a_failing_line_is_reported_and_the_chunk_goes_on(log, events, cycles, tailing, monkeypatch, capsys):
    monkeypatch.setattr(watchers, "GAME_STATE_RE", re.compile(r"state (\w+) (\d+) (\{.*\})"))

    def parse(text):
        if "boom" in text:
            raise KeyError("boom")
        return json.loads(text)

    monkeypatch.setattr(watchers, "_parse_draft_json", parse)
    append(log, "state x1 2 {}\n" + 'Draft pick made: {"boom": 1}\n' + "state 7 2 {}\n")
    cycles(tailing)
    assert capsys.readouterr().out.splitlines() == [
        "[mtgo-log] watcher error: invalid literal for int() with base 10: 'x1'",
        "[mtgo-log] watcher error: 'boom'"]
    assert drain(events) == [{"kind": "game_state", "game_id": 7, "match_id": 2, "data": {}}]


def test_half_written_line_waits_for_its_end(log, events, cycles, tailing):
    line = ('Draft pick made: {"DraftToken": "%s", "Selections": [{"CatalogID": 1, "Name": "S\u00e9ance"}]}\n'
            % TOKEN).encode()
    cut = line.index("\u00e9".encode()) + 1  # inside the two-byte letter
    append(log, line[:cut])
    cycles(tailing)
    assert drain(events) == [] and tailing._offset == len(NOISE)
    append(log, line[cut:])
    cycles(tailing)
    assert drain(events)[0]["data"]["Selections"][0]["Name"] == "S\u00e9ance"
    assert tailing._offset == log.stat().st_size


def test_crlf_lines_are_handled_without_their_ends(log, events, cycles, tailing, monkeypatch):
    seen = []
    monkeypatch.setattr(watchers, "DRAFT_DONE_RE", type("P", (), {"search": lambda self, l: seen.append(l)})())
    append(log, "one\r\ntwo\r")
    cycles(tailing)
    append(log, "\nthree\n")
    cycles(tailing)
    assert seen == ["one", "two", "", "three"]


def test_truncated_log_is_read_again_from_its_start(log, events, cycles, tailing):
    append(log, NOISE * 3)
    cycles(tailing)
    log.write_text(DONE)
    cycles(tailing)
    assert drain(events) == [{"kind": "draft_done"}] and tailing._offset == len(DONE)


def test_log_rewritten_in_place_past_the_offset_is_read_from_the_offset(log, events, cycles, tailing):
    offset = tailing._offset
    log.write_text("x" * (offset - 1) + "\n" + DONE)
    cycles(tailing)
    assert drain(events) == [{"kind": "draft_done"}]


def test_log_replaced_by_a_longer_file_is_read_from_its_start(log, events, cycles, tailing):
    fresh = log.with_name("mtgo.log.new")
    fresh.write_text(DONE + NOISE * 3)
    assert fresh.stat().st_size > tailing._offset
    os.replace(fresh, log)
    cycles(tailing)
    assert drain(events) == [{"kind": "draft_done"}]
    assert tailing._offset == log.stat().st_size


def bytes_read_by_process():
    with open("/proc/self/io") as f:
        return next(int(l.split()[1]) for l in f if l.startswith("rchar:"))


@pytest.mark.skipif(not os.path.exists("/proc/self/io"), reason="counts reads through /proc")
def test_an_unfinished_line_is_not_read_again_at_each_poll(log, events, cycles, tailing):
    piece = b"x" * 2_000_000
    append(log, b"Draft complete " + piece)
    cycles(tailing)
    before = bytes_read_by_process()
    for _ in range(5):
        append(log, piece)
        cycles(tailing)
    assert bytes_read_by_process() - before < 6 * len(piece)
    assert drain(events) == [] and tailing._offset == len(NOISE)
    append(log, b"\n" + DONE.encode())
    cycles(tailing)
    assert drain(events) == [{"kind": "draft_done"}] * 2
    assert tailing._offset == log.stat().st_size


def test_missing_log_is_waited_for(log, events, cycles, tailing):
    log.unlink()
    cycles(tailing)
    assert tailing._path == str(log) and tailing._offset == len(NOISE)
    log.write_text(DONE)
    cycles(tailing)
    assert drain(events) == [{"kind": "draft_done"}]


def test_switching_logs_replays_each_time(tmp_path, events, cycles, monkeypatch, capsys):
    first, second = tmp_path / "a.log", tmp_path / "b.log"
    first.write_text(pick("first-token", [sel(1)]))
    second.write_text(pick("second-token", [sel(2)]))
    names = iter([str(first), str(second), None, "", str(first)])
    monkeypatch.setattr(watchers, "find_active_mtgo_log", lambda: next(names))
    w = watchers.MtgoLogWatcher(events)
    cycles(w, 5)
    assert [e["token"] for e in drain(events)] == ["first-token", "second-token", "first-token"]
    assert [l for l in capsys.readouterr().out.splitlines() if "tailing" in l] == [
        f"[mtgo-log] tailing {first}", f"[mtgo-log] tailing {second}", f"[mtgo-log] tailing {first}"]


def test_a_failing_cycle_is_printed_and_the_loop_goes_on(events, cycles, monkeypatch, capsys, clock):
    def broken():
        raise OSError("no logs folder")

    monkeypatch.setattr(watchers, "find_active_mtgo_log", broken)
    cycles(watchers.MtgoLogWatcher(events), 2)
    assert capsys.readouterr().out.splitlines() == ["[mtgo-log] watcher error: no logs folder"] * 2
    assert clock.sleeps == [watchers.POLL_INTERVAL] * 2


def test_log_path_with_a_nul_is_reported_once_then_waited_for(log, events, cycles, monkeypatch, capsys):
    log.write_text(pick(TOKEN, [sel(1)]))
    monkeypatch.setattr(watchers, "find_active_mtgo_log", lambda: str(log) + "\0")
    w = watchers.MtgoLogWatcher(events)
    cycles(w, 3)
    assert capsys.readouterr().out.splitlines() == ["[mtgo-log] watcher error: embedded null byte"]
    assert drain(events) == [] and w._path == str(log) + "\0" and w._offset == 0


def test_patterns_replaced_between_cycles_are_the_ones_used(log, events, cycles, tailing, monkeypatch):
    for pattern, line in [(re.compile(r"Finished\b"), "12:00:01 Finished\n"),
                          (re.compile(r"draft complete", re.I), "DRAFT COMPLETE\n"),
                          (re.compile(r"draft complete"), "draft complete\n")]:
        monkeypatch.setattr(watchers, "DRAFT_DONE_RE", pattern)
        append(log, line + NOISE)
        cycles(tailing)
        assert drain(events) == [{"kind": "draft_done"}], line
