"""The game record store: recording, repeat detection, retention, the record
file and its recovery."""
import errno
import json
import os
import re
import stat
import threading
from datetime import datetime, timedelta, timezone

import pytest

from service import paths, tallyhall

from conftest import days_ago, game, write_history

KEY_ORDER = ["date", "match_uuid", "game_index", "your_archetype", "your_format", "opp_archetype",
             "opp_name", "result"]


def record(store, result="win", **overrides):
    args = dict(your_archetype="Izzet Prowess", your_format="Modern", opp_archetype="Gruul Stompy")
    args.update(overrides)
    store.record_game(result=result, **args)


def expected_file_text(store):
    """What Python's json writes for the store's records and the file's own update time."""
    with open(store.path, encoding="utf-8") as f:
        updated_at = json.load(f)["updated_at"]
    doc = {"version": "1.0", "updated_at": updated_at, "games": store._games}
    return json.dumps(doc, indent=2, ensure_ascii=False).encode("utf-8")


def file_bytes(store):
    with open(store.path, "rb") as f:
        return f.read()


@pytest.fixture
def store(tmp_path):
    return tallyhall.MatchupStore(str(tmp_path))


def test_store_attributes_and_constants(tmp_path):
    store = tallyhall.MatchupStore(base_dir=str(tmp_path / "new" / "dir"))
    assert store.base_dir == str(tmp_path / "new" / "dir")
    assert store.path == os.path.join(store.base_dir, "matchup_history.json")
    assert type(store._games) is list and store._games == []
    assert type(store._lock) is type(threading.Lock())
    assert (tallyhall.RETENTION_DAYS, tallyhall.MAX_GAMES, tallyhall._SIG_CACHE) == (365, 5000, {})
    assert not os.path.exists(store.path)  # construction writes nothing


def test_default_directory_comes_from_paths_at_construction(tmp_path, monkeypatch):
    monkeypatch.setattr(paths, "_user_config_dir", lambda: str(tmp_path / "cfg"))
    assert tallyhall.MatchupStore().base_dir == str(tmp_path / "cfg")


def test_failing_paths_falls_back_to_the_directory_holding_the_package(monkeypatch):
    def broken():
        raise RuntimeError("no profile")
    monkeypatch.setattr(paths, "_user_config_dir", broken)
    package_parent = os.path.dirname(os.path.dirname(os.path.abspath(tallyhall.__file__)))
    assert tallyhall.MatchupStore().base_dir == package_parent


@pytest.mark.parametrize("given, stored", [
    ({"result": " WIN "}, {"result": "win"}),
    ({"result": "Loss"}, {"result": "loss"}),
    ({"your_archetype": "", "opp_archetype": None}, {"your_archetype": "Unknown", "opp_archetype": "Unknown"}),
    ({"your_archetype": "   ", "opp_archetype": " Burn "}, {"your_archetype": "", "opp_archetype": "Burn"}),
    ({"your_format": None, "opp_name": None}, {"your_format": "", "opp_name": ""}),
    ({"your_format": " Pauper ", "opp_name": " Ådne "}, {"your_format": "Pauper", "opp_name": "Ådne"}),
    ({"match_uuid": " m ", "game_index": 0}, {"match_uuid": " m ", "game_index": 0}),
])
def test_record_game_normalises_its_arguments(store, given, stored):
    args = dict(your_archetype="Izzet", your_format="Modern", opp_archetype="Burn", result="win")
    args.update(given)
    store.record_game(**args)
    [rec] = store._games
    assert list(rec) == KEY_ORDER
    for key, value in stored.items():
        assert rec[key] == value


@pytest.mark.parametrize("result", ["", None, "draw", "won", "w"])
def test_other_results_store_and_write_nothing(store, result):
    record(store, result=result)
    assert store.total_games() == 0
    assert not os.path.exists(store.path)


def test_arguments_are_keyword_only_and_required(store):
    with pytest.raises(TypeError):
        store.record_game("Izzet", "Modern", "Burn", "win")
    with pytest.raises(TypeError):
        store.record_game(your_archetype="Izzet", your_format="Modern", opp_archetype="Burn")
    with pytest.raises(TypeError):
        store.aggregate("Modern")
    with pytest.raises(TypeError):
        store.overview("all")


def test_a_game_reported_twice_is_stored_once_whatever_its_result(store):
    record(store, "win", match_uuid="m1", game_index=1)
    record(store, "loss", match_uuid="m1", game_index=1)
    record(store, "win", match_uuid="m1", game_index=2)
    record(store, "win", match_uuid="m1", game_index="1")  # a text never equals an integer
    record(store, "win", match_uuid="", game_index=0)
    record(store, "win", match_uuid="", game_index=0)
    assert [(g["game_index"], g["result"]) for g in store._games] == [(1, "win"), (2, "win"), ("1", "win"),
                                                                       (0, "win")]


def test_repeats_are_found_by_equality_not_identity(store):
    nan = float("nan")  # one object, yet unequal to itself
    record(store, match_uuid="m", game_index=nan)
    record(store, match_uuid="m", game_index=nan)
    record(store, match_uuid="m", game_index=1.0)
    record(store, match_uuid="m", game_index=True)  # equal to 1.0
    assert store.total_games() == 3


@pytest.mark.parametrize("match, index", [("m1", None), (None, 1), (None, None)])
def test_without_both_ids_every_report_is_stored(store, match, index):
    record(store, match_uuid=match, game_index=index)
    record(store, match_uuid=match, game_index=index)
    assert store.total_games() == 2


def test_simultaneous_reports_of_one_game_store_one_record(store):
    barrier = threading.Barrier(8)

    def report():
        barrier.wait()
        for index in range(20):
            record(store, match_uuid="m", game_index=index)
    threads = [threading.Thread(target=report) for _ in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert sorted(g["game_index"] for g in store._games) == list(range(20))
    assert json.loads(file_bytes(store))["games"] == store._games


def test_first_game_writes_the_file_in_its_exact_layout(store):
    record(store, opp_name="Zoë", match_uuid="m\"1\\", game_index=3)
    data = file_bytes(store)
    assert data == expected_file_text(store)
    assert not data.endswith(b"\n") and "Zoë".encode() in data
    doc = json.loads(data)
    assert list(doc) == ["version", "updated_at", "games"] and doc["version"] == "1.0"
    assert list(doc["games"][0]) == KEY_ORDER
    assert not os.path.exists(store.path + ".tmp")


def test_loaded_records_round_trip_unchanged(store_with):
    odd = {"result": "win", "date": days_ago(1), "extra": {"nested": [1, 2.5, None, True, []], "e": {}},
           "big": 2 ** 80, "tiny": 1e-7, "huge": 1e22, "neg": -0.0, "ctl": "a\x00\x1f\x7f\u2028", "emoji": "🃏"}
    store = store_with([odd])
    record(store)
    assert store._games[0] is not None and list(store._games[0]) == list(odd)
    assert file_bytes(store) == expected_file_text(store)
    assert json.loads(file_bytes(store))["games"][0] == odd


@pytest.mark.parametrize("value", [
    ("a", "tuple"), float("nan"), float("inf"), True, 10 ** 30, 3.141592653589793, 1e16, 123.0,
    "\t\"tab\"\\", ["deep", ["er", {"x": [{}]}]],
])
def test_every_json_value_is_written_as_python_writes_it(store, value):
    record(store)
    store._games[0]["odd"] = value
    record(store)
    assert file_bytes(store) == expected_file_text(store)


def test_exotic_records_are_written_as_python_writes_them(store):
    class Label(str):
        pass
    record(store)
    store._games[0][5] = "integer key"
    store._games[0]["label"] = Label("sub")
    record(store)
    assert file_bytes(store) == expected_file_text(store)


def test_changes_to_stored_records_reach_the_next_save(store):
    record(store, match_uuid="m", game_index=1)
    held = store._games[0]
    record(store, match_uuid="m", game_index=2)
    held["result"] = "loss"                        # a new value
    held["opp_name"] = "".join(["Ca", "rol"])      # an equal text, another object
    del held["your_format"]
    held["your_format"] = "Modern"                 # same value, new place in the key order
    held["tags"] = []
    record(store, match_uuid="m", game_index=3)
    held["tags"].append("mutated in place")
    store.reset()
    store._games.append(held)
    store._save_locked()
    assert file_bytes(store) == expected_file_text(store)
    assert "mutated in place" in file_bytes(store).decode()


@pytest.mark.parametrize("exotic", [False, True])
def test_lone_surrogates_are_saved_as_escapes_and_read_back(tmp_path, exotic):
    """UTF-8 cannot hold a lone surrogate (a name decoded with surrogateescape,
    or a \\udcff escape in a valid file). Refusing it would leave every later
    save failing and every later game unsaved, so it is written as the JSON
    escape that reads back as the same text; everything else is unchanged."""
    (tmp_path / "matchup_history.json").write_text(json.dumps([game(days_ago(1), opp_name="a\udcff")]))
    store = tallyhall.MatchupStore(str(tmp_path))
    if exotic:  # a record that only Python's encoder writes
        store._games[0][1] = "\ud800 under a number"
    record(store, opp_name="Zo\u00eb \ud83c")
    text = file_bytes(store).decode("utf-8")  # strict: the file is valid UTF-8
    assert '"a\\udcff"' in text and '"Zoë \\ud83c"' in text
    updated_at = json.loads(text)["updated_at"]
    python_text = json.dumps({"version": "1.0", "updated_at": updated_at, "games": store._games}, indent=2,
                             ensure_ascii=False)
    assert text == re.sub("[\ud800-\udfff]", lambda m: "\\u%04x" % ord(m.group()), python_text)
    assert tallyhall.MatchupStore(str(tmp_path))._games == json.loads(json.dumps(store._games))


def test_failed_save_reaches_the_caller_and_keeps_the_game(store):
    os.mkdir(store.path + ".tmp")  # the temporary file cannot be created
    with pytest.raises(IsADirectoryError) as failure:  # the OSError that open() itself raises
        record(store)
    assert (failure.value.errno, failure.value.filename) == (errno.EISDIR, store.path + ".tmp")
    assert store.total_games() == 1
    os.rmdir(store.path + ".tmp")
    record(store, match_uuid="next", game_index=1)
    assert len(json.loads(file_bytes(store))["games"]) == 2
    assert store._lock.acquire(blocking=False)  # the failure released the lock
    store._lock.release()


SETTINGS_TEXT = '[{"theme": "dark"}]'  # a JSON list of dictionaries, which a load would take for records


@pytest.fixture
def settings(tmp_path):
    """A file beside the store's that a path cut short could name."""
    path = tmp_path / "settings.json"
    path.write_text(SETTINGS_TEXT, encoding="utf-8")
    return path


def settings_alone(settings):
    return settings.read_text(encoding="utf-8") == SETTINGS_TEXT and os.listdir(settings.parent) == [settings.name]


@pytest.mark.parametrize("step, games_after", [
    (record, 1),  # the game stays in memory, as for any failed save
    (tallyhall.MatchupStore.reset, 0),
])
def test_a_path_holding_a_nul_is_refused_and_nothing_is_written(tmp_path, settings, step, games_after):
    store = tallyhall.MatchupStore(str(tmp_path))
    store.path = str(settings) + "\0matchup_history.json"
    with pytest.raises(ValueError) as ours:
        step(store)
    with pytest.raises(ValueError) as theirs:  # what open() says of the temporary file's path
        open(store.path + ".tmp", "w")
    assert (type(ours.value), str(ours.value)) == (type(theirs.value), str(theirs.value))
    assert store.total_games() == games_after
    assert settings_alone(settings)
    assert store._lock.acquire(blocking=False)  # the failure released the lock
    store._lock.release()


def test_a_path_holding_a_nul_names_no_file_to_load(tmp_path, settings):
    store = tallyhall.MatchupStore(str(tmp_path))
    store.path = str(settings) + "\0matchup_history.json"
    assert store._load() == []  # nothing there, so nothing to set aside either
    assert settings_alone(settings)


def test_reset_empties_the_log_and_the_file(store):
    record(store)
    store.reset()
    assert store.total_games() == 0
    assert json.loads(file_bytes(store))["games"] == []
    assert file_bytes(store) == expected_file_text(store)


@pytest.mark.parametrize("content", [
    b"{not json", b"", b"\xef\xbb\xbf{\"games\": []}", b"{\"games\": [\"\xff\xfe\"]}", b"\x80abc",
])
def test_unreadable_record_file_is_moved_aside(tmp_path, content):
    path = tmp_path / "matchup_history.json"
    (tmp_path / "matchup_history.json.bak").write_bytes(b"older")
    path.write_bytes(content)
    store = tallyhall.MatchupStore(str(tmp_path))
    assert store._games == [] and not path.exists()
    assert (tmp_path / "matchup_history.json.bak").read_bytes() == content
    record(store)
    assert path.exists()


def test_a_directory_in_place_of_the_file_is_moved_aside(tmp_path):
    (tmp_path / "matchup_history.json").mkdir()
    assert tallyhall.MatchupStore(str(tmp_path))._games == []
    assert (tmp_path / "matchup_history.json.bak").is_dir()


@pytest.mark.parametrize("doc, kept", [
    ([game("2026-01-01T00:00:00+00:00")], 1),
    ({"games": None}, 0),
    ({"version": "1.0"}, 0),
    ({"games": "not a list"}, 0),
    ({"games": [game("2026-01-01T00:00:00+00:00"), 5, "x", None, [1], {"date": 7}]}, 2),
    (42, 0),
])
def test_loading_keeps_only_dictionaries(tmp_path, doc, kept):
    path = tmp_path / "matchup_history.json"
    path.write_text(json.dumps(doc), encoding="utf-8")
    store = tallyhall.MatchupStore(str(tmp_path))
    assert len(store._games) == kept and all(type(g) is dict for g in store._games)
    assert path.read_text(encoding="utf-8") == json.dumps(doc)  # left alone until the next save
    assert store._load() == store._games



@pytest.mark.parametrize("number", ["NaN", "Infinity", "-Infinity", "1e999"])
def test_numbers_json_cannot_hold_read_back_as_null_keeping_every_record(tmp_path, number):
    """Python's encoder writes a NaN or infinite value of a record as a bare
    NaN or Infinity, which a page's JSON.parse refuses; the overview hands
    records over as they stand. Moving the file aside would take every game
    with it, so only the number is dropped."""
    stored = [game(days_ago(2), match="m", index=424242), game(days_ago(1), extra={"x": [1.5, 424242]})]
    path = write_history(tmp_path, stored)
    path.write_text(path.read_text(encoding="utf-8").replace("424242", number), encoding="utf-8")
    store = tallyhall.MatchupStore(str(tmp_path))
    stored[0]["game_index"] = None
    stored[1]["extra"]["x"][1] = None
    assert store._games == stored
    assert not os.path.exists(store.path + ".bak")
    json.dumps(store.overview()["recent_matches"], allow_nan=False)  # what a page can read
    record(store)
    assert json.loads(file_bytes(store), parse_constant=float)["games"][:2] == stored

def test_a_date_that_is_not_text_counts_as_no_date(store_with):
    store = store_with([game(12345), game(None), game(days_ago(1))])
    assert store.total_games() == 3
    assert store.overview()["total_games"] == 3
    assert store.aggregate()[0]["last_played"] == store._games[2]["date"]
    record(store)  # pruning drops the undated records
    assert store.total_games() == 2


def test_retention_keeps_the_cutoff_and_drops_older_and_undated(store_with):
    store = store_with([
        game(days_ago(365, seconds=5)), game(days_ago(365, seconds=-5)), game(""), {"result": "win"},
        game(days_ago(400)),
    ])
    assert store.total_games() == 5  # loading prunes nothing
    record(store)
    assert store.total_games() == 2


def test_retention_cutoff_follows_the_module_constant(store_with, monkeypatch):
    monkeypatch.setattr(tallyhall, "RETENTION_DAYS", 2)
    store = store_with([game(days_ago(3)), game(days_ago(1))])
    record(store)
    assert store.total_games() == 2


def test_over_the_cap_the_newest_stay_sorted(store_with, monkeypatch):
    monkeypatch.setattr(tallyhall, "MAX_GAMES", 3)
    d = [days_ago(n) for n in (5, 4, 3, 2)]
    store = store_with([game(d[2], index=1), game(d[0], index=2), game(d[3], index=3), game(d[1], index=4)])
    assert store.total_games() == 4
    record(store, game_index=5)
    assert [g["game_index"] for g in store._games] == [1, 3, 5]


def test_the_real_cap_keeps_five_thousand(store_with):
    dates = [days_ago(1, seconds=n) for n in range(5000, 0, -1)]
    store = store_with([game(d, index=i) for i, d in enumerate(dates)])
    record(store, game_index="new")
    assert store.total_games() == 5000
    assert store._games[0]["game_index"] == 1 and store._games[-1]["game_index"] == "new"
    assert file_bytes(store) == expected_file_text(store)
    store._games.pop()
    record(store, game_index="again")
    assert store.total_games() == 5000 and store._games[0]["game_index"] == 1


def test_old_records_count_until_the_next_stored_game(store_with):
    store = store_with([game(days_ago(500))])
    assert store.total_games() == 1
    record(store, result="draw")  # stores nothing, so prunes nothing
    assert store.total_games() == 1


def random_value(rng, depth=0):
    kind = rng.randrange(9 if depth < 3 else 6)
    if kind == 0:
        return rng.choice([None, True, False])
    if kind == 1:
        return rng.choice([0, -1, 7, 2 ** 63, -(2 ** 64) - 3, rng.randrange(-10 ** 6, 10 ** 6)])
    if kind == 2:
        return rng.choice([0.0, -0.0, 0.1, 1e-5, 1e-4, 1e15, 1e16, 123456789.125, rng.uniform(-1e9, 1e9),
                           rng.random() * 10 ** rng.randrange(-20, 20)])
    if kind in (3, 4, 5):
        alphabet = "ab \"\\/\n\r\t\b\f\x00\x01\x1f\x7f\x80é—\u2028\U0001f0cf"
        return "".join(rng.choice(alphabet) for _ in range(rng.randrange(6)))
    if kind in (6, 7):
        return [random_value(rng, depth + 1) for _ in range(rng.randrange(3))]
    return {str(rng.randrange(50)): random_value(rng, depth + 1)
            for _ in range(rng.randrange(3))}


def test_random_records_are_written_as_python_writes_them(store):
    import random
    rng = random.Random(2026)
    record(store)
    for _ in range(40):
        rec = dict(store._games[0])
        for _ in range(rng.randrange(1, 5)):
            rec[rng.choice(["k", "é", "\n", "date", "x\"y"])] = \
                random_value(rng)
        store._games.append(rec)
    record(store, game_index=1, match_uuid="m")
    assert file_bytes(store) == expected_file_text(store)


def test_readers_and_writers_on_many_threads(store):
    stop = threading.Event()
    failures = []

    def read():
        while not stop.is_set():
            try:
                out = store.overview(window="7d")
                assert out["total_games"] >= out["window_games"]
                store.aggregate(your_format="Modern")
            except Exception as e:  # reported below
                failures.append(e)
    readers = [threading.Thread(target=read) for _ in range(3)]
    for t in readers:
        t.start()
    for index in range(150):
        record(store, "win" if index % 3 else "loss", match_uuid=f"m{index // 3}", game_index=index % 3)
    stop.set()
    for t in readers:
        t.join()
    assert failures == []
    assert store.total_games() == 150
    assert json.loads(file_bytes(store))["games"] == store._games


def test_a_record_file_nested_too_deeply_to_parse_is_moved_aside(tmp_path):
    path = tmp_path / "matchup_history.json"
    content = "[" * 100_000 + "]" * 100_000
    path.write_text(content, encoding="utf-8")
    store = tallyhall.MatchupStore(str(tmp_path))
    assert store._games == [] and not path.exists()
    assert (tmp_path / "matchup_history.json.bak").read_text(encoding="utf-8") == content


def test_a_pipe_at_the_record_path_is_set_aside_unopened(tmp_path):
    path = tmp_path / "matchup_history.json"
    os.mkfifo(path)
    done = threading.Event()
    rescued = []

    def rescue():
        # Should the load open the pipe it would wait for a writer for ever;
        # this writer ends that wait so the failure is reported, not hung.
        if not done.wait(20):
            rescued.append(True)
            with open(path, "w") as pipe:
                pipe.write("{}")
    rescuer = threading.Thread(target=rescue, daemon=True)
    rescuer.start()
    store = tallyhall.MatchupStore(str(tmp_path))
    done.set()
    rescuer.join()
    assert rescued == []
    assert store._games == [] and not path.exists()
    assert stat.S_ISFIFO(os.lstat(str(path) + ".bak").st_mode)
    record(store)
    assert len(json.loads(file_bytes(store))["games"]) == 1


@pytest.mark.parametrize("taken, moved_to", [
    ([".bak"], ".bak.1"),
    ([".bak", ".bak.1", ".bak.2"], ".bak.3"),
])
def test_an_unreadable_file_goes_to_the_first_free_numbered_name(tmp_path, taken, moved_to):
    path = tmp_path / "matchup_history.json"
    for suffix in taken:  # directories with content, which no move may replace
        (tmp_path / ("matchup_history.json" + suffix)).mkdir()
        (tmp_path / ("matchup_history.json" + suffix) / "inside").write_text("older")
    path.write_bytes(b"{not json")
    store = tallyhall.MatchupStore(str(tmp_path))
    assert store._games == [] and not path.exists()
    assert (tmp_path / ("matchup_history.json" + moved_to)).read_bytes() == b"{not json"
    record(store)
    assert len(json.loads(file_bytes(store))["games"]) == 1


def test_an_unreadable_file_that_cannot_be_moved_is_never_written_over(tmp_path):
    path = tmp_path / "matchup_history.json"
    (tmp_path / "matchup_history.json.bak").mkdir()
    (tmp_path / "matchup_history.json.bak" / "inside").write_text("older")
    for n in range(1, 101):  # every numbered name the store tries is taken
        (tmp_path / f"matchup_history.json.bak.{n}").write_text("older")
    path.write_bytes(b"{not json")
    store = tallyhall.MatchupStore(str(tmp_path))
    assert store._games == []
    with pytest.raises(FileExistsError):
        record(store)
    assert store.total_games() == 1  # kept in memory for the next save that can be made
    with pytest.raises(FileExistsError):
        store.reset()
    assert path.read_bytes() == b"{not json"
    os.remove(tmp_path / "matchup_history.json.bak.42")
    record(store, match_uuid="m", game_index=2)
    assert (tmp_path / "matchup_history.json.bak.42").read_bytes() == b"{not json"
    assert len(json.loads(file_bytes(store))["games"]) == 1  # the reset emptied the list before


@pytest.mark.parametrize("number", ["1E400", "-1e999", "1.0e+309", "1" + "0" * 399 + ".0"])
@pytest.mark.parametrize("opponent", ['NaN "1e999" \\', "Ürza — NaN"], ids=["one byte a character", "wider text"])
def test_a_number_written_past_a_double_reads_back_as_null_after_many_records(tmp_path, number, opponent):
    stored = [game(days_ago(30 - i), theirs=opponent) for i in range(20)] + [game(days_ago(1), index=424242)]
    path = write_history(tmp_path, stored)
    path.write_text(path.read_text(encoding="utf-8").replace("424242", number), encoding="utf-8")
    stored[-1]["game_index"] = None
    assert tallyhall.MatchupStore(str(tmp_path))._games == stored
