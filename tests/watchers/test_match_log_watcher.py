"""The match-log watcher: which per-match logs are tailed, how matches are
announced and retired, and how their events are stamped and queued."""
import os

import pytest

import service.watchers as watchers
from conftest import drain

UUID_A = "0a1b2c3d-0000-4000-8000-00000000000a"
UUID_B = "0a1b2c3d-0000-4000-8000-00000000000b"


@pytest.fixture
def watch_dir(tmp_path, monkeypatch):
    monkeypatch.setattr(watchers, "find_active_watch_dir", lambda: "")
    return tmp_path


def write_log(directory, uuid, age, clock, size=10):
    path = os.path.join(str(directory), f"Match_GameLog_{uuid}.dat")
    with open(path, "wb") as f:
        f.write(b"x" * size)
    touch(path, clock.now - age)
    return path


def touch(path, when):
    os.utime(path, (when, when))


def grow(path, extra):
    with open(path, "ab") as f:
        f.write(b"y" * extra)


def kinds(evs):
    return [(e["kind"], e.get("match_uuid")) if isinstance(e, dict) else e for e in evs]


def test_module_constants_and_names():
    assert (watchers.DISCOVERY_WINDOW_S, watchers.TAIL_SAFETY_MAX_AGE_S,
            watchers.END_RETIRE_QUIET_S, watchers.END_RESUME_MIN_BYTES) == (120, 28800, 600, 1500)
    assert watchers._TERMINAL_END_VERBS == ("has conceded", "wins the game", "loses the game",
                                            "has lost the game")
    assert watchers._MATCH_UUID_RE.search("match_gamelog_ABC.DAT").group(1) == "ABC"
    from service import linesift, paths, streamhook
    assert watchers.PATTERN == paths.PATTERN and watchers.Streamhook is streamhook.Streamhook
    assert watchers._parse_draft_json is linesift._parse_draft_json


@pytest.mark.parametrize("path, uuid", [
    ("/logs/Match_GameLog_0a1B-2c.dat", "0a1B-2c"),
    ("/logs/MATCH_GAMELOG_ABCDEF.DAT", "ABCDEF"),
    ("/logs/Match_GameLog_0a1g.dat", ""),
    ("/logs/Match_GameLog_.dat", ""),
    ("", ""),
    (None, ""),
])
def test_uuid_from_path(path, uuid):
    assert watchers._uuid_from_path(path) == uuid


def test_constructor_takes_positional_or_keyword_arguments(events):
    w = watchers.Watcher(watch_dir="/games", out_queue=events)
    assert w.daemon and w.dir == "/games" and w.queue is events
    assert (w.tails, w._announced, w._ended_info, w._tail_opened_at) == ({}, set(), {}, {})
    with pytest.raises(TypeError):
        watchers.Watcher("/games")


def test_old_logs_are_never_opened(watch_dir, clock, cycles, fake_tails, events):
    write_log(watch_dir, UUID_A, 121, clock)
    write_log(watch_dir, UUID_B, 5000, clock)
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w, 3)
    assert fake_tails.made == [] and drain(events) == [] and w.tails == {}
    assert clock.sleeps == [watchers.POLL_INTERVAL] * 3


def test_new_log_is_announced_then_its_events_are_stamped(watch_dir, clock, cycles, fake_tails, events):
    path = write_log(watch_dir, UUID_A, 10, clock)
    fake_tails.feed(path, {"kind": "play", "card": "Opt"}, {"kind": "play", "match_uuid": None},
                    {"kind": "play", "match_uuid": "other"}, ["not", "a", "dict"])
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    got = drain(events)
    assert got[0] == {"kind": "match_change", "path": path, "match_uuid": UUID_A}
    assert list(got[0]) == ["kind", "path", "match_uuid"]
    assert got[1:] == [{"kind": "play", "card": "Opt", "match_uuid": UUID_A},
                       {"kind": "play", "match_uuid": None},
                       {"kind": "play", "match_uuid": "other"},
                       ["not", "a", "dict"]]
    assert list(w.tails) == [path] and w._announced == {path}
    assert w._tail_opened_at == {path: clock.now}


def test_two_matches_are_announced_and_drained_oldest_first(watch_dir, clock, cycles, fake_tails, events):
    newer = write_log(watch_dir, UUID_A, 5, clock)
    older = write_log(watch_dir, UUID_B, 50, clock)
    fake_tails.feed(newer, {"kind": "play", "n": 1})
    fake_tails.feed(older, {"kind": "play", "n": 2})
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    assert kinds(drain(events)) == [("match_change", UUID_B), ("match_change", UUID_A),
                                    ("play", UUID_B), ("play", UUID_A)]


def test_log_name_without_a_valid_uuid_is_tailed_unstamped(watch_dir, clock, cycles, fake_tails, events):
    path = write_log(watch_dir, "0a1g", 5, clock)
    fake_tails.feed(path, {"kind": "play"})
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    os.remove(path)
    write_log(watch_dir, UUID_A, 500, clock)  # keeps the listing non-empty
    cycles(w)
    assert drain(events) == [{"kind": "match_change", "path": path, "match_uuid": ""},
                             {"kind": "play"},
                             {"kind": "match_retired", "path": path, "match_uuid": ""}]


@pytest.mark.parametrize("result, flags", [
    ("Bob HAS CONCEDED", True),
    ("Alice wins the game", True),
    ("alice Loses The Game", True),
    ("Bob has lost the game", True),
    ("Alice has lost the match", False),
    ("", False),
    (None, False),
])
def test_end_event_flags_the_match_only_with_a_terminal_phrase(watch_dir, clock, cycles, fake_tails,
                                                               events, result, flags):
    path = write_log(watch_dir, UUID_A, 5, clock, size=321)
    end = {"kind": "end", "result": result}
    fake_tails.feed(path, end)
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    assert drain(events)[-1] is end
    assert w._ended_info == ({path: (clock.now, 321)} if flags else {})


def test_a_later_terminal_event_does_not_renew_the_flag(watch_dir, clock, cycles, fake_tails, events):
    path = write_log(watch_dir, UUID_A, 5, clock, size=100)
    fake_tails.feed(path, {"kind": "end", "result": "Alice wins the game"})
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w, step=30)
    flag = w._ended_info[path]
    grow(path, 50)
    touch(path, clock.now)
    fake_tails.feed(path, {"kind": "end", "result": "Bob has conceded"})
    cycles(w)
    assert w._ended_info[path] == flag and len(drain(events)) == 3


@pytest.mark.parametrize("growth, still_flagged", [(1500, True), (1501, False)])
def test_ended_match_resumes_only_after_more_than_1500_bytes(watch_dir, clock, cycles, fake_tails,
                                                              events, growth, still_flagged):
    path = write_log(watch_dir, UUID_A, 5, clock, size=1000)
    fake_tails.feed(path, {"kind": "end", "result": "Alice wins the game"})
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    grow(path, growth)
    touch(path, clock.now)
    cycles(w)
    assert (path in w._ended_info) is still_flagged
    assert path in w.tails


@pytest.mark.parametrize("quiet, retired", [(600, False), (601, True)])
def test_ended_match_is_retired_after_600_quiet_seconds(watch_dir, clock, cycles, fake_tails, events,
                                                        quiet, retired):
    path = write_log(watch_dir, UUID_A, 0, clock)
    fake_tails.feed(path, {"kind": "end", "result": "Bob has conceded"})
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    drain(events)
    clock.now += quiet
    cycles(w)
    if retired:
        assert drain(events) == [{"kind": "match_retired", "path": path, "match_uuid": UUID_A}]
        assert (w.tails, w._announced, w._ended_info, w._tail_opened_at) == ({}, set(), {}, {})
    else:
        assert drain(events) == [] and path in w.tails


def test_unflagged_quiet_match_stays_tailed(watch_dir, clock, cycles, fake_tails, events):
    path = write_log(watch_dir, UUID_A, 0, clock)
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    clock.now += 5000
    cycles(w)
    assert path in w.tails and [e["kind"] for e in drain(events)] == ["match_change"]


def test_tail_older_than_eight_hours_is_retired_and_reopened(watch_dir, clock, cycles, fake_tails, events):
    path = write_log(watch_dir, UUID_A, 0, clock)
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    clock.now += 28800
    touch(path, clock.now)
    cycles(w)
    assert kinds(drain(events)) == [("match_change", UUID_A)]
    clock.now += 1
    touch(path, clock.now)
    cycles(w)
    assert kinds(drain(events)) == [("match_retired", UUID_A)]
    cycles(w)
    assert kinds(drain(events)) == [("match_change", UUID_A)]
    assert fake_tails.made == [path, path] and w._tail_opened_at[path] == clock.now


def test_deleted_log_is_retired_once_the_listing_is_not_empty(watch_dir, clock, cycles, fake_tails, events):
    path = write_log(watch_dir, UUID_A, 0, clock)
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    os.remove(path)
    cycles(w)  # an empty listing changes nothing
    assert path in w.tails
    write_log(watch_dir, UUID_B, 1000, clock)
    cycles(w)
    assert kinds(drain(events)) == [("match_change", UUID_A), ("match_retired", UUID_A)]


def test_directory_changes_are_printed_once_each(tmp_path, monkeypatch, clock, cycles, fake_tails,
                                                 events, capsys):
    names = iter(["", str(tmp_path / "new"), str(tmp_path / "new"), None, str(tmp_path / "new")])
    monkeypatch.setattr(watchers, "find_active_watch_dir", lambda: next(names))
    w = watchers.Watcher(str(tmp_path / "home"), events)
    cycles(w, 5)
    new = tmp_path / "new"
    assert capsys.readouterr().out.splitlines() == [
        f"[match-log] watching {new}", f"[match-log] watching {tmp_path / 'home'}",
        f"[match-log] watching {new}"]


def test_a_failing_cycle_is_printed_and_the_loop_goes_on(monkeypatch, clock, cycles, events, capsys):
    def broken():
        raise RuntimeError("no profile")

    monkeypatch.setattr(watchers, "find_active_watch_dir", broken)
    w = watchers.Watcher("/nowhere", events)
    cycles(w, 2)
    assert capsys.readouterr().out.splitlines() == ["watcher error: no profile"] * 2
    assert len(clock.sleeps) == 2


def test_one_log_whose_tail_cannot_open_does_not_starve_the_others(watch_dir, clock, cycles, fake_tails,
                                                                   events, capsys):
    bad = write_log(watch_dir, UUID_A, 50, clock)
    good = write_log(watch_dir, UUID_B, 5, clock)
    fake_tails.failing_opens.add(bad)
    fake_tails.feed(good, {"kind": "play"})
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    assert capsys.readouterr().out == f"watcher error: cannot open {os.path.basename(bad)}\n"
    assert kinds(drain(events)) == [("match_change", UUID_B), ("play", UUID_B)]
    assert bad not in w._announced
    fake_tails.failing_opens.clear()
    cycles(w)
    assert kinds(drain(events)) == [("match_change", UUID_A)]


def test_a_failing_poll_or_event_is_skipped_and_the_rest_goes_on(watch_dir, clock, cycles, fake_tails,
                                                                 events, capsys):
    first = write_log(watch_dir, UUID_A, 50, clock)
    second = write_log(watch_dir, UUID_B, 5, clock)
    fake_tails.failing_polls.add(first)
    fake_tails.feed(second, {"kind": "end", "result": 7}, {"kind": "play"})
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    out = capsys.readouterr().out.splitlines()
    assert out[0] == f"watcher error: poll failed for {os.path.basename(first)}"
    assert out[1].startswith("watcher error: ") and "lower" in out[1]
    assert kinds(drain(events)) == [("match_change", UUID_A), ("match_change", UUID_B), ("play", UUID_B)]


def test_listing_follows_the_pattern_at_each_cycle(watch_dir, monkeypatch, clock, cycles, fake_tails, events):
    visible = write_log(watch_dir, UUID_A, 5, clock)
    write_log(watch_dir, "ffff", 5, clock)
    hidden = os.path.join(str(watch_dir), ".Match_GameLog_abc.dat")
    open(hidden, "w").close()
    w = watchers.Watcher(str(watch_dir), events)
    monkeypatch.setattr(watchers, "PATTERN", "Match_GameLog_[0-9]*.dat")  # left to glob
    cycles(w)
    assert list(w.tails) == [visible]
    monkeypatch.setattr(watchers, "PATTERN", "Match_GameLog_*.dat")
    cycles(w)
    assert sorted(w.tails) == sorted([visible, os.path.join(str(watch_dir), "Match_GameLog_ffff.dat")])


def test_paths_are_listed_as_glob_joins_them(tmp_path, monkeypatch, clock, cycles, fake_tails, events):
    write_log(tmp_path, UUID_A, 5, clock)
    monkeypatch.setattr(watchers, "find_active_watch_dir", lambda: str(tmp_path) + "/")
    w = watchers.Watcher("/unused", events)
    cycles(w)
    import glob
    assert list(w.tails) == glob.glob(os.path.join(str(tmp_path) + "/", watchers.PATTERN))


def test_mtime_or_zero(tmp_path):
    path = tmp_path / "Match_GameLog_a.dat"
    path.write_text("x")
    assert watchers.Watcher._mtime_or_zero(str(path)) == os.path.getmtime(path)
    assert watchers._mtime_or_zero(str(tmp_path / "gone")) == 0.0


@pytest.mark.parametrize("age, picked_up", [(120, True), (121, False), (-30, True)])
def test_discovery_window_is_120_seconds(watch_dir, clock, cycles, fake_tails, events, age, picked_up):
    write_log(watch_dir, UUID_A, age, clock)
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    assert bool(w.tails) is picked_up


def test_moving_directory_retires_old_tails_once_the_new_one_lists_logs(tmp_path, monkeypatch, clock, cycles,
                                                                       fake_tails, events):
    old, new = tmp_path / "old", tmp_path / "new"
    old.mkdir()
    new.mkdir()
    current = [str(old)]
    monkeypatch.setattr(watchers, "find_active_watch_dir", lambda: current[0])
    old_log = write_log(old, UUID_A, 5, clock)
    w = watchers.Watcher(str(old), events)
    cycles(w)
    current[0] = str(new)
    cycles(w)  # nothing listed in the new directory yet: the old tail stays
    assert list(w.tails) == [old_log]
    new_log = write_log(new, UUID_B, 5, clock)
    cycles(w)
    assert list(w.tails) == [new_log]
    assert kinds(drain(events)) == [("match_change", UUID_A), ("match_change", UUID_B),
                                    ("match_retired", UUID_A)]


def test_watch_directory_with_a_nul_fails_the_cycle(watch_dir, monkeypatch, clock, cycles, fake_tails, events,
                                                    capsys):
    write_log(watch_dir, UUID_A, 5, clock)
    monkeypatch.setattr(watchers, "find_active_watch_dir", lambda: str(watch_dir) + "\0")
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w, 2)
    assert capsys.readouterr().out.splitlines()[1:] == ["watcher error: embedded null byte"] * 2
    assert fake_tails.made == [] and drain(events) == []


@pytest.mark.parametrize("result, verbs, flags, printed", [
    ("José HAS CONCEDED", None, True, ""),
    ("İ wins the game", None, True, ""),
    ("game over", ("over",), True, ""),
    ("Alice wins the game", ["wins the game", 7], True, ""),
    ("Alice wins the game", [7, "wins the game"], False,
     "watcher error: 'in <string>' requires string as left operand, not int\n"),
    ("Alice wins the game", iter(["nothing", "wins the game"]), True, ""),
    ("Alice wins the game", [], False, ""),
])
def test_terminal_verbs_are_looked_for_as_python_does(watch_dir, monkeypatch, clock, cycles, fake_tails, events,
                                                      capsys, result, verbs, flags, printed):
    if verbs is not None:
        monkeypatch.setattr(watchers, "_TERMINAL_END_VERBS", verbs)
    path = write_log(watch_dir, UUID_A, 5, clock, size=321)
    fake_tails.feed(path, {"kind": "end", "result": result})
    w = watchers.Watcher(str(watch_dir), events)
    cycles(w)
    assert (path in w._ended_info) is flags
    assert capsys.readouterr().out == printed
