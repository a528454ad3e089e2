"""The dashboard overview."""
from datetime import datetime, timedelta, timezone

import pytest

from service import tallyhall

from conftest import days_ago, game

OVERVIEW_KEYS = ["window", "total_games", "window_games", "window_wins", "window_losses", "game_win_rate",
                 "match_wins", "match_losses", "match_win_rate", "month_games", "month_wins", "month_losses",
                 "month_win_rate", "current_streak", "daily_series", "top_decks", "most_faced_opp",
                 "best_matchup", "worst_matchup", "recent_matches"]


def today(offset=0):
    return (datetime.now(timezone.utc).date() - timedelta(days=offset)).isoformat()


@pytest.fixture
def cards(monkeypatch):
    """Signature cards by (archetype, format), and the questions asked."""
    asked = []

    def lookup(archetype, fmt=""):
        asked.append((archetype, fmt))
        return f"{archetype} card" if archetype != "Nameless" else ""
    monkeypatch.setattr(tallyhall, "_signature_card_for_archetype", lookup)
    return asked


def test_empty_store(store_with):
    out = store_with([]).overview()
    assert list(out) == OVERVIEW_KEYS
    assert out["window"] == "all" and out["total_games"] == 0
    assert out["current_streak"] == {"kind": "", "count": 0}
    for key in ["window_games", "window_wins", "window_losses", "match_wins", "match_losses", "month_games"]:
        assert out[key] == 0
    for key in ["game_win_rate", "match_win_rate", "month_win_rate", "most_faced_opp", "best_matchup",
                "worst_matchup"]:
        assert out[key] is None
    assert out["top_decks"] == [] and out["recent_matches"] == []
    series = out["daily_series"]
    assert [d["date"] for d in series] == [today(n) for n in range(29, -1, -1)]
    assert series[0] == {"date": today(29), "games": 0, "wins": 0, "win_rate": None}


def test_records_outside_the_window_still_feed_total_streak_and_chart(store_with, cards):
    store = store_with([game(days_ago(10, hours=1), "loss", match="m")])
    out = store.overview(window="7d")
    assert out["total_games"] == 1 and out["window_games"] == 0 and out["game_win_rate"] is None
    assert out["top_decks"] == [] and out["recent_matches"] == [] and out["most_faced_opp"] is None
    assert out["current_streak"] == {"kind": "L", "count": 1}
    assert sum(d["games"] for d in out["daily_series"]) == 1


@pytest.mark.parametrize("window", ["month", "7d\ud800", "\udcff", None, 7])
def test_unknown_window_names_are_echoed_and_count_everything(store_with, cards, window):
    store = store_with([game(days_ago(900))])
    out = store.overview(window=window)
    assert out["window"] == window and out["window_games"] == 1
    assert store._filter_by_window(store._games, window) == store._games


def test_counts_rates_and_matches(store_with, cards):
    store = store_with([
        game(days_ago(3), "win", match="m1", index=1), game(days_ago(3, seconds=-1), "loss", match="m1", index=2),
        game(days_ago(2), "win", match="m2"), game(days_ago(2, seconds=-1), "win", match="m2"),
        game(days_ago(1), "loss"), game(days_ago(1), "draw", match="m3"),
    ])
    out = store.overview()
    assert (out["window_games"], out["window_wins"], out["window_losses"]) == (5, 3, 2)
    assert out["game_win_rate"] == 0.6 and out["month_win_rate"] == 0.6
    assert (out["month_games"], out["month_wins"], out["month_losses"]) == (5, 3, 2)
    assert (out["match_wins"], out["match_losses"], out["match_win_rate"]) == (1, 0, 1.0)


def test_split_matches_only_give_no_match_rate(store_with, cards):
    out = store_with([game(days_ago(1), "win", match="m"), game(days_ago(1), "loss", match="m")]).overview()
    assert out["match_win_rate"] is None and out["game_win_rate"] == 0.5


def test_streak_counts_from_the_newest(store_with, cards):
    store = store_with([game(days_ago(3), "win"), game(days_ago(2), "loss"), game(days_ago(1), "loss"),
                        game(days_ago(0), "draw")])
    assert store.overview()["current_streak"] == {"kind": "L", "count": 2}


def test_daily_series_reads_each_dates_own_day(store_with, cards):
    day = datetime.now(timezone.utc).date() - timedelta(days=3)
    store = store_with([
        game(f"{day}T23:30:00+00:00"), game(f"{day}T01:00:00+02:00", "loss"), game(f"{day}T10:00:00Z"),
        game("garbage"), game(f"{day - timedelta(days=40)}T10:00:00+00:00"),
    ])
    out = store.overview(daily_window=5)
    assert [d["date"] for d in out["daily_series"]] == [today(n) for n in range(4, -1, -1)]
    assert out["daily_series"][1] == {"date": day.isoformat(), "games": 3, "wins": 2, "win_rate": 2 / 3}
    assert out["window_games"] == 5
    assert store.overview(daily_window=1)["daily_series"] == [{"date": today(), "games": 0, "wins": 0,
                                                               "win_rate": None}]
    assert store.overview(daily_window=0)["daily_series"] == []


def test_top_decks_with_signature_cards(store_with, cards):
    records = [game(days_ago(20 - n), mine=f"Deck {n}") for n in range(8)]
    records += [game(days_ago(1), mine="Deck 0", fmt="Pioneer"), game(days_ago(1), "loss", mine="")]
    out = store_with(records).overview()
    decks = out["top_decks"]
    assert len(decks) == 6
    assert list(decks[0]) == ["archetype", "format", "games", "wins", "losses", "win_rate", "signature_card"]
    assert decks[0] == {"archetype": "Deck 0", "format": "Pioneer", "games": 1, "wins": 1, "losses": 0,
                        "win_rate": 1.0, "signature_card": "Deck 0 card"}
    assert [d["archetype"] for d in decks[1:]] == ["Deck 7", "Deck 6", "Deck 5", "Deck 4", "Deck 3"]
    # every deck was looked up, newest first, before the cut
    assert cards[:9] == [("Deck 0", "Pioneer")] + [(f"Deck {n}", "Modern") for n in range(7, -1, -1)]


def test_most_faced_opponent(store_with, cards):
    store = store_with([game(days_ago(3), theirs="Tron"), game(days_ago(2), "draw", theirs="Tron"),
                        game(days_ago(1), theirs="Burn"), game(days_ago(1), theirs=""),
                        game(days_ago(1), theirs="Unknown"), game(days_ago(0), mine="", theirs="Burn")])
    assert store.overview()["most_faced_opp"] == {"opp_archetype": "Burn", "format": "Modern", "games": 2,
                                                  "signature_card": "Burn card"}


def test_best_and_worst_matchups(store_with, cards):
    store = store_with(
        [game(days_ago(1), theirs="Tron")] * 3 + [game(days_ago(2), "loss", theirs="Burn")] * 3
        + [game(days_ago(1), "loss", theirs="Elves")] * 2 + [game(days_ago(1), "loss", mine="", theirs="X")] * 4)
    out = store.overview()
    assert out["best_matchup"] == {"your_archetype": "Izzet Prowess", "opp_archetype": "Tron", "format": "Modern",
                                   "wins": 3, "losses": 0, "win_rate": 1.0, "opp_signature_card": "Tron card"}
    assert out["worst_matchup"]["opp_archetype"] == "Burn"
    assert store.overview(min_games_for_best=2)["worst_matchup"]["opp_archetype"] == "Burn"  # more games
    only = store.overview(min_games_for_best=3, window="all")
    assert only["best_matchup"]["opp_archetype"] == "Tron"
    single = store_with([game(days_ago(1), theirs="Tron")] * 3).overview()
    assert single["best_matchup"] is not None and single["worst_matchup"] is None


def test_recent_matches_are_the_stored_records_newest_first(store_with, cards):
    store = store_with([game(days_ago(3), index=1), game(days_ago(1), index=2), game(days_ago(2), index=3)])
    out = store.overview()
    assert [g["game_index"] for g in out["recent_matches"]] == [2, 3, 1]
    assert out["recent_matches"][0] is store._games[1]
    assert store.overview(recent_limit=0)["recent_matches"] == []
    assert [g["game_index"] for g in store._games] == [1, 2, 3]  # the store's own order is untouched


def test_overview_matches_what_the_records_say(store_with):
    """A store written through record_game, seen through the real classifier stand-in."""
    store = store_with([])
    for n, (mine, theirs, result) in enumerate([("Izzet Prowess", "Gruul Stompy", "win"),
                                                ("Izzet Prowess", "Gruul Stompy", "loss"),
                                                ("Izzet Prowess", "Azorius Control", "win")]):
        store.record_game(your_archetype=mine, your_format="modern", opp_archetype=theirs, result=result,
                          match_uuid="m", game_index=n)
    out = store.overview(window="30d")
    assert out["top_decks"][0]["signature_card"] == "Sparkwing Courier"
    assert out["most_faced_opp"]["signature_card"] == "Thornhide Ravager"
    assert out["match_wins"] == 1


def test_match_ids_are_read_only_where_matches_are_counted(store_with, cards):
    """A match id that cannot group (a list, from a hand-edited file) puts its
    game in no match; the game still counts everywhere else."""
    store = store_with([game(days_ago(40), match=["odd"]), game(days_ago(1), "draw", match=["odd"]),
                        game(days_ago(1), match="m")])
    assert [row["games"] for row in store.aggregate()] == [2]
    out = store.overview(window="7d")
    assert (out["total_games"], out["window_games"], out["match_wins"]) == (3, 1, 1)
    out = store.overview(window="all")
    assert (out["window_games"], out["match_wins"], out["match_losses"]) == (2, 1, 0)
