"""Matchup aggregation and the time windows."""
import json
from datetime import datetime, timezone

import pytest

from conftest import days_ago, game

ROW_KEYS = ["your_archetype", "your_format", "opp_archetype", "wins", "losses", "games", "win_rate",
            "last_played"]


def test_empty_store_aggregates_to_nothing(store_with):
    assert store_with([]).aggregate() == []


def test_rows_carry_counts_unrounded_rate_and_last_played(store_with):
    d1, d2, d3 = days_ago(3), days_ago(2), days_ago(1)
    store = store_with([game(d1), game(d3, "loss"), game(d2), game(days_ago(0), "draw", theirs="Tron")])
    [row] = store.aggregate()
    assert list(row) == ROW_KEYS
    assert row == {"your_archetype": "Izzet Prowess", "your_format": "Modern", "opp_archetype": "Gruul Stompy",
                   "wins": 2, "losses": 1, "games": 3, "win_rate": 0.6666666666666666, "last_played": d3}


def test_undecided_games_still_move_last_played(store_with):
    late = days_ago(0)
    store = store_with([game(days_ago(5)), game(late, "abandoned")])
    assert store.aggregate()[0]["last_played"] == late


def test_missing_labels_pair_as_unknown(store_with):
    store = store_with([{"result": "win", "date": days_ago(1)}, game(days_ago(1), mine="")])
    rows = store.aggregate(your_archetype="Unknown")
    assert [(r["your_archetype"], r["your_format"], r["opp_archetype"], r["games"]) for r in rows] == \
        [("Unknown", "", "Unknown", 1), ("Unknown", "Modern", "Gruul Stompy", 1)]


@pytest.mark.parametrize("filters, count", [
    ({}, 3),
    ({"your_format": "", "your_archetype": None}, 3),
    ({"your_format": "Modern"}, 2),
    ({"your_format": "modern"}, 0),
    ({"your_format": " Modern"}, 0),
    ({"your_format": "Modern", "your_archetype": "Burn"}, 1),
    ({"your_archetype": "Nothing"}, 0),
])
def test_filters_are_exact(store_with, filters, count):
    store = store_with([game(days_ago(1)), game(days_ago(1), fmt="Pioneer"), game(days_ago(1), mine="Burn")])
    assert sum(r["games"] for r in store.aggregate(**filters)) == count


def test_ties_keep_the_order_pairings_were_first_met(store_with):
    store = store_with([
        game(days_ago(1), theirs="A"), game(days_ago(1), theirs="B"), game(days_ago(1), "loss", theirs="C"),
        game(days_ago(1), theirs="B"), game(days_ago(1), "loss", theirs="B"),
    ])
    assert [r["opp_archetype"] for r in store.aggregate()] == ["B", "A", "C"]


@pytest.mark.parametrize("window", ["all", "month", "", None, 7])
def test_unnamed_windows_keep_everything_in_a_new_list(store_with, window):
    games = [game(days_ago(800)), game(""), game(days_ago(1))]
    store = store_with(games)
    kept = store._filter_by_window(store._games, window)
    assert kept == store._games and kept is not store._games
    assert all(a is b for a, b in zip(kept, store._games))


def test_year_window_starts_on_the_first_of_january():
    from service import tallyhall
    year = datetime.now(timezone.utc).year
    first = f"{year}-01-01T00:00:00+00:00"
    just_before = f"{year - 1}-12-31T23:59:59.999999+00:00"
    store = tallyhall.MatchupStore.__new__(tallyhall.MatchupStore)
    games = [game(first), game(just_before), game("")]
    assert store._filter_by_window(games, "year") == [games[0]]


@pytest.mark.parametrize("window, inside", [("7d", 6), ("14d", 13), ("30d", 29)])
def test_day_windows_count_back_from_now(window, inside):
    from service import tallyhall
    store = tallyhall.MatchupStore.__new__(tallyhall.MatchupStore)
    games = [game(days_ago(inside)), game(days_ago(inside + 2)), game(None)]
    assert store._filter_by_window(games, window) == [games[0]]


def test_aggregate_filtered_works_on_the_given_list(store_with):
    store = store_with([game(days_ago(1))])
    rows = store._aggregate_filtered([game(days_ago(1), theirs="X"), game(days_ago(1), "loss", theirs="X")])
    assert [(r["opp_archetype"], r["games"]) for r in rows] == [("X", 2)]


def test_a_record_that_is_not_a_dictionary_fails_the_statistics(store_with):
    store = store_with([game(days_ago(1))])
    store._games.append("junk")
    with pytest.raises(TypeError):
        store.aggregate()
    with pytest.raises(TypeError):
        store.overview()


@pytest.mark.parametrize("odd", [
    {"opp_archetype": ["not", "hashable"]}, {"your_archetype": {"a": 1}}, {"your_format": ["Modern"]},
])
def test_a_label_that_cannot_group_keeps_its_game_out_of_the_pairings(store_with, odd):
    """A list or dictionary for a label (a hand-edited file) stays stored and
    counted, but forms no pairing, so the statistics keep working."""
    store = store_with([game(days_ago(40), "loss", **odd), game(days_ago(1))])
    assert [r["your_format"] for r in store.aggregate(your_format="Modern")] == ["Modern"]
    assert store.aggregate(your_format=["Modern"]) == []
    assert store.overview(window="7d")["window_games"] == 1
    for rows in (store.aggregate(), store._aggregate_filtered(store._games)):
        assert [(r["wins"], r["losses"]) for r in rows] == [(1, 0)]
    out = store.overview(window="all")
    assert (out["total_games"], out["window_games"], out["window_losses"]) == (2, 2, 1)
    assert out["recent_matches"][1] == store._games[0]
    assert store.total_games() == 2
    record = dict(your_archetype="Izzet", your_format="Modern", opp_archetype="Burn", result="win")
    store.record_game(**record)
    with open(store.path, encoding="utf-8") as f:
        assert json.load(f)["games"][0] == store._games[0]
