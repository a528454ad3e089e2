"""Color pairs, the game plan and the threats to expect."""
from collections import Counter

import pytest

from conftest import census, play, row


def test_infer_pairs_weighs_the_deck_by_count(sw):
    deck = [row("Lantern Acolyte", 2), row("Tidepool Sprite", 1), row("Plains", 9), row("Island", 8)]
    assert sw.infer_pairs(deck, []) == ("WU", "")
    assert sw.infer_pairs([row("Duskfang Bat", 3), row("Swamp", 17)], []) == ("", "")


def test_infer_pairs_skips_rows_without_copies_and_reads_text_counts(sw):
    deck = [row("Searing Bolt", 5), row("Duskfang Bat", 0), row("Lantern Acolyte", 1),
            {k: v for k, v in row("Gravemoss Rat").items() if k != "count"}]
    assert sw.infer_pairs(deck, []) == ("WR", "")
    # Two white copies given as text outweigh one blue and one black.
    deck = [row("Lantern Acolyte", "2"), row("Tidepool Sprite", 1), row("Duskfang Bat", 1)]
    assert sw.infer_pairs(deck, []) == ("WU", "")
    with pytest.raises(ValueError):
        sw.infer_pairs([row("Lantern Acolyte", "two")], [])


def test_infer_pairs_for_the_opponent_ignores_lands_and_unnamed_casts(sw):
    plays = [play("Plains"), {"name": "#55", "colors": "R"}, {"name": "", "colors": "G"}, play("Island")]
    assert sw.infer_pairs([], plays) == ("", "")
    plays += [play("Searing Bolt"), play("Duskfang Bat"), play("Ashfield Raider")]
    assert sw.infer_pairs([], plays) == ("", "BR")


@pytest.mark.parametrize("tally, pair", [
    (Counter({"G": 5, "W": 5, "U": 1}), "WG"),
    (Counter({"U": 1, "R": 3, "B": 3}), "BR"),
    (Counter({"B": 4}), ""),
    (Counter(), ""),
])
def test_canonical_pair(sw, tally, pair):
    assert sw._canonical_pair(tally) == pair


def test_color_order_is_read_from_the_module(sw, monkeypatch):
    monkeypatch.setattr(sw, "_WUBRG", "GRBUW")
    assert sw._canonical_pair(Counter({"W": 2, "U": 1})) == "UW"


def _deck(card_set, creatures, others, cmc=3):
    card_set.add("Creature", cmc=cmc)
    card_set.add("Spell", cmc=cmc, creature=False)
    card_set.add("Land", land=True, creature=False)
    return [card_set.row("Creature", creatures), card_set.row("Spell", others), card_set.row("Land", 17)]


@pytest.mark.parametrize("creatures, others, their_avg, their_ratio, role", [
    (4, 6, 3.4, 0.5, "beatdown"),
    (4, 6, 2.6, 0.5, "defense"),
    (4, 6, 3.2, 0.5, "parity"),
    (6, 4, 0, 0.3, "beatdown"),   # unknown speed: only the creature shares decide
    (4, 6, 0, 0.7, "defense"),
    (6, 4, 0, 0.5, "parity"),
    (6, 4, None, None, "parity"),
])
def test_determine_role(sw, card_set, creatures, others, their_avg, their_ratio, role):
    c = {"avg_cmc": their_avg} if their_avg is not None else {}
    if their_ratio is not None:
        c["creature_ratio"] = their_ratio
    plan = sw._determine_role(_deck(card_set, creatures, others), c)
    assert list(plan) == ["role", "line", "play_draw"]
    assert plan["role"] == role


def test_plan_texts(sw, card_set):
    deck = _deck(card_set, 4, 6)
    assert sw._determine_role(deck, census(avg_cmc=4.0)) == {
        "role": "beatdown",
        "line": "You're the beatdown — their deck is slower and richer, so long games favor them. "
                "Deploy every turn and force blocks.",
        "play_draw": "On the play, lead threats on curve; on the draw, one extra cheap interaction spell earns "
                     "its slot."}
    assert sw._determine_role(deck, census(avg_cmc=2.0)) == {
        "role": "defense",
        "line": "You're the defense — don't race. Trade early, stabilize, and win on card quality once their "
                "hand empties.",
        "play_draw": "On the draw your removal gains value; on the play prioritize blockers on curve."}
    assert sw._determine_role([], census(avg_cmc=0)) == {
        "role": "parity",
        "line": "Speeds are even — whoever curves out cleaner wins. Mulligan hands without a play by turn 3.",
        "play_draw": ""}


def test_determine_role_skips_rows_without_copies(sw, card_set):
    deck = _deck(card_set, 4, 6) + [dict(card_set.row("Creature"), count=None), card_set.row("Creature", 0)]
    assert sw._determine_role(deck, census(avg_cmc=3.2))["role"] == "parity"


TABLE = {"cards": {
    "Skyward Tribunal": {"gih_wr": 0.61234, "rarity": "mythic"},
    "Oathbound Warden": {"gih_wr": 0.6, "rarity": "uncommon"},
    "No Rating": {"gih_wr": None, "rarity": "rare"},
    "Zero": {"gih_wr": 0, "rarity": ""},
    "Also Sixty": {"gih_wr": 0.6},
    "Tidepool Sprite": {"gih_wr": 0.7, "rarity": "common"},
}}


def test_expect_list_forecasts_the_best_unseen_cards(sw):
    got = sw._expect_list(TABLE, [play("Tidepool Sprite")])
    assert got == [
        {"name": "Skyward Tribunal", "gih_wr": 0.612, "rarity": "M"},
        {"name": "Oathbound Warden", "gih_wr": 0.6, "rarity": "U"},
        {"name": "Also Sixty", "gih_wr": 0.6, "rarity": ""},
        {"name": "Zero", "gih_wr": 0.0, "rarity": ""},
    ]
    assert [list(t) for t in got] == [["name", "gih_wr", "rarity"]] * 4
    seen = [{"name": "SKYWARD TRIBUNAL"}, play("Tidepool Sprite")]
    assert sw._expect_list(TABLE, seen, limit=1)[0]["name"] == "Oathbound Warden"


@pytest.mark.parametrize("table", [None, {}, {"cards": None}, {"cards": {}}])
def test_expect_list_without_a_table_is_empty(sw, table):
    assert sw._expect_list(table, []) == []
