"""Swap reasons, advice notes and card summaries."""
import pytest

from conftest import census


@pytest.mark.parametrize("out_why, in_why, archetype, reason", [
    (["x"], ["sweeper vs a wide board", "buys time vs aggro"], "aggro", "sweeper vs a wide board"),
    (["too slow vs their curve-out"], [], "control", "out: too slow vs their curve-out"),
    ([], [], "aggro", "faster vs their curve"),
    ([], [], "control", "better in the long game"),
    ([], [], "midrange", "better matchup per WR data"),
])
def test_reason_for_swap(sw, out_why, in_why, archetype, reason):
    assert sw._reason_for_swap(out_why, in_why, {}, archetype) == reason
    assert sw._reason_for_swap(out_why=out_why, in_why=in_why, in_card={"name": "x"}, archetype=archetype) == reason


def test_reason_for_swap_refuses_other_types(sw):
    with pytest.raises(TypeError):
        sw._reason_for_swap((), [], {}, "aggro")
    with pytest.raises(TypeError):
        sw._reason_for_swap([], [], {}, None)


AGGRO = ("Opponent looks aggressive. Lean toward cheap interaction and early plays; cut top-end cards that come "
         "down too late.")
CONTROL = ("Opponent looks like control. Threats outvalue reactive cards that rot in hand; lean toward stable "
           "midrange.")
MIDRANGE = "Opponent looks balanced. Marginal swaps only — most of the main is probably right already."
NO_SWAP = "No swap clears the bar — the closest calls are listed so you can judge the margins yourself."


@pytest.mark.parametrize("archetype, c, swaps, notes", [
    ("midrange", {}, 0, [MIDRANGE, NO_SWAP]),
    ("aggro", {}, 3, [AGGRO]),
    ("control", {}, 1, [CONTROL]),
    ("unknown", {}, 1, []),
    ("control", {"fliers": 2, "equipment": 1, "artifacts": 0, "enchantments": 0, "bombs": ["A", "B", "C"]}, 2,
     [CONTROL, "They showed 1 equipment · 2 flier(s) · bomb: A, B."]),
    ("aggro", census(artifacts=3, enchantments=1, bombs=["Solo"]), 1,
     [AGGRO, "They showed 3 artifact(s) · 1 enchantment(s) · bomb: Solo."]),
    ("aggro", census(), 0, [AGGRO, NO_SWAP]),
])
def test_notes(sw, archetype, c, swaps, notes):
    assert sw._notes(archetype, c, swaps) == notes


def test_notes_refuse_bombs_that_are_not_names(sw):
    with pytest.raises(TypeError):
        sw._notes("aggro", {"bombs": [1, 2]}, 1)
    with pytest.raises(TypeError):
        sw._notes("aggro", [], 1)


@pytest.mark.parametrize("extra, cost, count", [
    ({"count": 2, "mana_cost": "{1}{R}"}, "{1}{R}", 2),
    ({"count": 2, "cost": "{R}", "mana_cost": "{1}{R}"}, "{R}", 2),
    ({"cost": "", "count": 1}, "", 1),
    ({}, "", 1),
    ({"count": None}, "", None),
    ({"count": "3"}, "", "3"),
])
def test_summarize_card(sw, extra, cost, count):
    card = {"name": "Searing Bolt", **extra}
    got = sw._summarize_card(card)
    assert got == {"cat_id": None, "name": "Searing Bolt", "cost": cost, "colors": "R", "cmc": 1, "count": count,
                   "is_creature": False}
    assert list(got) == ["cat_id", "name", "cost", "colors", "cmc", "count", "is_creature"]


def test_summarize_card_keeps_the_row_values(sw):
    cat_id = 10**20  # unknown to the index
    got = sw._summarize_card({"cat_id": cat_id, "name": "Nobody Knows", "colors": "g", "count": 4})
    assert got["cat_id"] is cat_id
    assert (got["name"], got["colors"], got["cmc"], got["count"]) == ("Nobody Knows", "G", 0, 4)
