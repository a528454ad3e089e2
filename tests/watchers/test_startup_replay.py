"""The start-up replay of the text log: what it re-emits, in which order,
what it prints, and where it leaves the tail."""
import json
import os
import re
import threading

import pytest

import service.watchers as watchers
from conftest import drain
from logtext import DONE, NOISE, deck_used, game_state, pack, pick, sel

TOKEN = "4f1c9a2e-draft"


@pytest.fixture
def log(tmp_path):
    return tmp_path / "mtgo.log"


def replay(log, content, events, mode="w"):
    if isinstance(content, str):
        content = content.encode()
    log.write_bytes(content)
    w = watchers.MtgoLogWatcher(events)
    w._seek_to_end_of_existing(str(log))
    return w


def three_picks_then_pack():
    return (pick(TOKEN, [sel(101)]) + NOISE + pick(TOKEN, [sel(102)]) + pick(TOKEN, [sel(103)])
            + pack(TOKEN, cards=range(11)))


def test_empty_log_replays_nothing(log, events, capsys):
    w = replay(log, "", events)
    assert w._offset == 0 and drain(events) == [] and capsys.readouterr().out == ""


def test_missing_log_sets_offset_zero(tmp_path, events, capsys):
    w = watchers.MtgoLogWatcher(events)
    w._offset = 99
    w._seek_to_end_of_existing(str(tmp_path / "absent.log"))
    assert w._offset == 0 and drain(events) == [] and capsys.readouterr().out == ""


def test_log_without_draft_deck_or_state_only_moves_the_offset(log, events, capsys):
    w = replay(log, NOISE * 50, events)
    assert w._offset == len(NOISE) * 50 and drain(events) == [] and capsys.readouterr().out == ""


def test_mid_draft_restart_recovers_picks_then_the_pack(log, events, capsys):
    w = replay(log, three_picks_then_pack(), events)
    got = drain(events)
    assert got == [{"kind": "draft_picks_only", "token": TOKEN, "picks": [101, 102, 103]},
                   {"kind": "draft_pack", "data": json.loads(pack(TOKEN, cards=range(11)).split(": ", 1)[1]),
                    "picks_count_hint": 3}]
    assert list(got[1]) == ["kind", "data", "picks_count_hint"]
    assert capsys.readouterr().out.splitlines() == [
        "[mtgo-log] recovered 3 draft picks from log (token 4f1c9a2e)",
        "[mtgo-log] replayed recent draft state on startup"]
    assert w._offset == log.stat().st_size


def test_draft_done_after_the_pack_ends_the_draft_instead(log, events, capsys):
    replay(log, three_picks_then_pack() + DONE, events)
    assert [e["kind"] for e in drain(events)] == ["draft_picks_only", "draft_done"]
    assert capsys.readouterr().out.splitlines() == [
        "[mtgo-log] recovered 3 draft picks from log (token 4f1c9a2e)",
        "[mtgo-log] not entering draft mode: draft already moved to deck building",
        "[mtgo-log] re-emitted draft_done from replay (3 picks recovered)"]


def test_replayed_draft_done_carries_the_flag(log, events):
    replay(log, pick(TOKEN, [sel(5)]) + DONE, events)
    assert drain(events)[-1] == {"kind": "draft_done", "replayed": True}


@pytest.mark.parametrize("picks, cards, replayed", [(41, 1, False), (45, 0, False), (40, 1, True), (41, 2, True)])
def test_final_pick_pack_is_not_replayed(log, events, capsys, picks, cards, replayed):
    made = [{"Selections": [sel(i)]} for i in range(picks)]
    replay(log, pick(TOKEN, picks_made=made) + pack(TOKEN, cards=range(cards)), events)
    got = drain(events)
    assert ("draft_pack" in [e["kind"] for e in got]) is replayed
    if not replayed:
        assert capsys.readouterr().out.splitlines()[-1] == (
            f"[mtgo-log] not entering draft mode: last pack was final pick (1 card, {picks} picks made)")


def test_full_pick_history_replaces_the_pieced_together_picks(log, events):
    made = [{"Selections": [sel(7), sel(8, reserved=True)]}, {"Selections": []}, {}, {"Selections": [sel(None), sel(9)]}]
    content = pick(TOKEN, [sel(1)]) + pick(TOKEN, picks_made=made) + pick(TOKEN, picks_made=[{"Selections": []}])
    replay(log, content, events)
    assert drain(events) == [{"kind": "draft_picks_only", "token": TOKEN, "picks": [7, 8, 9]}]


def test_incremental_picks_skip_reservations_and_missing_ids(log, events):
    content = pick(TOKEN, [sel(1), sel(2, reserved=True), sel(None), {"IsReservation": False}, sel(3)])
    replay(log, content, events)
    assert drain(events)[0]["picks"] == [1, 3]


def test_pick_without_token_changes_nothing(log, events):
    replay(log, pick("t-first", [sel(1)]) + pick(None, [sel(2)]), events)
    assert drain(events) == [{"kind": "draft_picks_only", "token": "t-first", "picks": [1]}]


def test_pack_without_token_counts_for_position_but_not_for_the_hint(log, events):
    content = pick(TOKEN, [sel(1)]) + pack(TOKEN) + pick(TOKEN, [sel(2)]) + pack(None, cards=(9,), Marker=1)
    replay(log, content, events)
    got = drain(events)
    assert got[0]["picks"] == [1, 2]
    assert got[1]["data"]["Marker"] == 1 and got[1]["picks_count_hint"] == 1


def test_last_valid_game_state_is_reemitted(log, events, capsys):
    content = (game_state(1, 10, {"Turn": 1}) + game_state(2, 10, {"Turn": 2})
               + "Twitch Info|Game Play Status Update game=3 match=10 {broken\n")
    replay(log, content, events)
    assert drain(events) == [{"kind": "game_state", "game_id": 2, "match_id": 10, "data": {"Turn": 2}}]
    assert capsys.readouterr().out == "[mtgo-log] recovered last game state for game 2\n"


def test_game_state_with_a_non_decimal_number_is_passed_over(log, events, monkeypatch):
    monkeypatch.setattr(watchers, "GAME_STATE_RE", re.compile(r"state (\w+) (\d+) (\{.*\})"))
    replay(log, "state 4 1 {}\nstate x4 1 {}\n", events)
    assert drain(events) == [{"kind": "game_state", "game_id": 4, "match_id": 1, "data": {}}]


def test_only_the_reemitted_snapshots_are_parsed(log, events, monkeypatch):
    parsed = []
    real_loads = json.loads
    monkeypatch.setattr(json, "loads", lambda text, *a, **k: parsed.append(text) or real_loads(text, *a, **k))
    content = "".join(game_state(g, 1, {"g": g}) for g in range(200)) + deck_used("Alice", 3, [1]) * 20
    replay(log, content, events)
    assert len(parsed) == 2


@pytest.mark.parametrize("deck, entries", [([{"CatalogID": i} for i in range(35)], 35),
                                           ({"Main": [], "Sideboard": []}, 2),
                                           ("mono red", 0), (60, 0)])
def test_deck_line_counts_entries(log, events, capsys, deck, entries):
    replay(log, deck_used("Alice Smith", 3, deck), events)
    assert drain(events) == [{"kind": "deck_used", "username": "Alice Smith", "game_id": 3, "deck": deck}]
    assert capsys.readouterr().out == f"[mtgo-log] recovered deck for game 3 ({entries} entries) from log\n"


def test_events_come_picks_deck_state_pack(log, events):
    content = (game_state(1, 9, {}) + pick(TOKEN, [sel(1)]) + deck_used("Alice", 1, [])
               + pack(TOKEN) + NOISE)
    replay(log, content, events)
    assert [e["kind"] for e in drain(events)] == ["draft_picks_only", "deck_used", "game_state", "draft_pack"]


@pytest.mark.parametrize("token, shown", [("abc", "abc"), ("0123456789", "01234567")])
def test_token_is_shown_by_its_first_eight_characters(log, events, capsys, token, shown):
    replay(log, pick(token, [sel(1)]), events)
    assert capsys.readouterr().out == f"[mtgo-log] recovered 1 draft picks from log (token {shown})\n"


def test_replay_keeps_its_own_pattern_order_and_line_ends(log, events, monkeypatch):
    # A line that is both a deck and a pack is a deck here; the tail loop sees a pack.
    monkeypatch.setattr(watchers, "DECK_USED_RE", re.compile(r"both (\w+) (\d+) (\[\])"))
    monkeypatch.setattr(watchers, "DRAFT_PACK_RE", re.compile(r"both \w+ \d+ .*(\{\})"))
    monkeypatch.setattr(watchers, "DRAFT_DONE_RE", re.compile(r"done\r\n"))
    replay(log, "both Alice 1 [] {}\r\ndone\r\n", events)
    assert [e["kind"] for e in drain(events)] == ["deck_used"]


def test_window_is_the_last_sixteen_million_bytes(log, events):
    filler = NOISE * (16_000_000 // len(NOISE) + 10)
    replay(log, pack(TOKEN) + filler + pick(TOKEN, [sel(1)]), events)
    assert [e["kind"] for e in drain(events)] == ["draft_picks_only"]


def test_window_starting_mid_line_still_sees_the_draft(log, events):
    head = pick("early", [sel(1)])
    body = NOISE * ((16_000_000 - len(head)) // len(NOISE)) + pack(TOKEN)
    replay(log, head * 2 + body, events)  # the window cuts into the second pick line
    assert [e["kind"] for e in drain(events)] == ["draft_pack"]


def test_failing_draft_parser_reports_and_keeps_earlier_events(log, events, monkeypatch, capsys):
    def parse(text):
        raise ValueError("bad draft")

    monkeypatch.setattr(watchers, "_parse_draft_json", parse)
    w = replay(log, pack(TOKEN), events)
    assert capsys.readouterr().out == "[mtgo-log] startup replay failed: bad draft\n"
    assert w._offset == log.stat().st_size and drain(events) == []


def test_token_that_is_not_text_fails_the_replay_after_its_event(log, events, capsys):
    replay(log, pick(12345678901, [sel(1)]), events)
    assert [e["kind"] for e in drain(events)] == ["draft_picks_only"]
    assert capsys.readouterr().out.startswith("[mtgo-log] startup replay failed: ")


def test_half_written_last_line_is_left_to_the_tail(log, events):
    full = pick(TOKEN, [sel(2)])
    w = replay(log, pick(TOKEN, [sel(1)]) + full[:30], events)
    assert drain(events)[0]["picks"] == [1]
    assert w._offset == len(pick(TOKEN, [sel(1)]))


def test_lines_appended_during_the_replay_are_emitted_once(log, events, monkeypatch, cycles):
    # A writer keeps appending picks while the replay reads: each pick must
    # reach the consumer exactly once, by the replay or by the tail loop.
    log.write_text(NOISE * 200_000 + pick(TOKEN, [sel(-1)]))
    monkeypatch.setattr(watchers, "find_active_mtgo_log", lambda: str(log))
    stop = threading.Event()

    def writer():
        n = 0
        while not stop.is_set() and n < 20000:
            with open(log, "a") as f:
                f.write(pick(TOKEN, [sel(n)]))
            n += 1

    t = threading.Thread(target=writer)
    t.start()
    w = watchers.MtgoLogWatcher(events)
    try:
        w._path = ""
        cycles(w)
    finally:
        stop.set()
        t.join()
    cycles(w)
    got = drain(events)
    replayed = got[0]["picks"] if got and got[0]["kind"] == "draft_picks_only" else []
    tailed = [e["data"]["Selections"][0]["CatalogID"] for e in got if e["kind"] == "draft_pick"]
    written = [json.loads(line.split(": ", 1)[1])["Selections"][0]["CatalogID"]
               for line in log.read_text().splitlines() if "Draft pick made" in line]
    assert sorted(replayed + tailed) == sorted(written)


def test_path_with_a_nul_names_no_file(log, events, capsys):
    # The os functions refuse such a path; it must not fall back to the part
    # before the NUL, which is another file.
    log.write_text(pick(TOKEN, [sel(1)]))
    w = watchers.MtgoLogWatcher(events)
    with pytest.raises(ValueError, match="embedded null byte"):
        w._seek_to_end_of_existing(str(log) + "\0.old")
    assert w._offset == 0 and drain(events) == [] and capsys.readouterr().out == ""
    with pytest.raises(ValueError, match="embedded null byte"):
        watchers._mtime_or_zero(str(log) + "\0")


def test_directory_in_place_of_the_log_is_reported_as_open_reports_it(tmp_path, events, capsys):
    folder = tmp_path / "mtgo.log"
    folder.mkdir()
    w = watchers.MtgoLogWatcher(events)
    w._seek_to_end_of_existing(str(folder))
    with pytest.raises(IsADirectoryError) as opened:
        open(folder, "rb")
    assert capsys.readouterr().out == f"[mtgo-log] startup replay failed: {opened.value}\n"
    assert w._offset == os.path.getsize(folder) and drain(events) == []
