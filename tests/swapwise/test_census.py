"""The opponent profile and its speed label."""
import pytest

from conftest import as_json, census, meta_for, play

KEYS = ["cards_observed", "unknown_skipped", "creatures", "fliers", "artifacts", "equipment", "enchantments",
        "removal_seen", "bombs", "avg_cmc", "creature_ratio", "top_colors"]


def test_empty_or_land_only_casts_profile_nothing(sw):
    for casts in ([], [play("Plains"), play("Island")]):
        got = sw._census_opponent(casts, {}, {})
        assert list(got) == KEYS
        assert as_json(got) == as_json(dict(
            cards_observed=0, unknown_skipped=0, creatures=0, fliers=0, artifacts=0, equipment=0, enchantments=0,
            removal_seen=0, bombs=[], avg_cmc=0, creature_ratio=0, top_colors=""))
        assert sw._archetype_from_census(got) == "unknown"


def test_unnamed_casts_are_skipped_whatever_their_type(sw, card_set):
    card_set.add("#77", land=True)
    got = sw._census_opponent([{"name": ""}, {"name": "#1234"}, card_set.play("#77")], {}, {})
    assert (got["unknown_skipped"], got["cards_observed"]) == (3, 0)
    assert sw._archetype_from_census(got) == "unknown"


def test_counts_every_cast_from_type_line_keywords_and_first_line(sw, card_set):
    card_set.add("Blade", creature=False, colors="", type_line="artifact — equipment")
    card_set.add("Aura", creature=False, colors="W", type_line="enchantment — aura")
    card_set.add("Bird", colors="U", keywords=["flying"], text="flying")
    card_set.add("Knight", colors="W", text="vigilance\nwhen it attacks, it gains flying until end of turn.")
    card_set.add("Angel", cmc=5, colors="W", text="flying, vigilance")
    card_set.add("Flying Carpet", creature=False, colors="", keywords=["flying"], type_line="artifact")
    card_set.add("Bolt", cmc=1, creature=False, colors="R", text="it deals 3 damage to any target.",
                 type_line="instant")
    card_set.add("Textless", cmc=4, colors="G")
    del card_set.meta["textless"]
    casts = [card_set.play(n) for n in ("Blade", "Aura", "Bird", "Bird", "Knight", "Angel", "Flying Carpet",
                                        "Bolt", "Textless")]
    got = sw._census_opponent(casts, {}, card_set.get_cached_meta([c["name"] for c in casts]))
    assert as_json(got) == as_json(dict(
        cards_observed=9, unknown_skipped=0, creatures=5, fliers=3, artifacts=2, equipment=1, enchantments=1,
        removal_seen=1, bombs=[], avg_cmc=2.44, creature_ratio=0.56, top_colors="WU"))


@pytest.mark.parametrize("ratings, bombs", [
    ({"A": {"gih_wr": 0.58}}, ["A"]),
    ({"A": {"gih_wr": 0.5799}}, []),
    ({"A": {"gih_wr": 0}}, []),
    ({"A": {"gih_wr": None}}, []),
    ({"A": {}}, []),
    ({"a": {"gih_wr": 0.9}}, []),  # names are matched as spelled
    ({n: {"gih_wr": 0.6} for n in "ABCDE"}, ["A", "B", "C", "D"]),
    ({"A": {"gih_wr": "0.61"}}, ["A"]),
])
def test_bombs(sw, card_set, ratings, bombs):
    for n in "ABCDE":
        card_set.add(n)
    casts = [card_set.play(n) for n in "AABCDEA"]
    assert sw._census_opponent(casts, ratings, {})["bombs"] == bombs


def test_bomb_bar_is_read_from_the_module(sw, card_set, monkeypatch):
    card_set.add("A")
    monkeypatch.setattr(sw, "BOMB_GIH_WR", 0.7)
    assert sw._census_opponent([card_set.play("A")], {"A": {"gih_wr": 0.65}}, {})["bombs"] == []


def test_a_rating_that_is_not_a_number_fails(sw, card_set):
    card_set.add("A")
    with pytest.raises(ValueError):
        sw._census_opponent([card_set.play("A")], {"A": {"gih_wr": "high"}}, {})


@pytest.mark.parametrize("colors, top", [
    (["W", "U", "W", "U", "R"], "WU"),
    (["U", "W", "W", "U", "R"], "UW"),
    (["R", "WU", "U", "W"], "WU"),
    (["B"], "B"),
    (["BX"], "B"),
])
def test_top_colors_break_ties_by_first_counted(sw, card_set, colors, top):
    casts = []
    for i, c in enumerate(colors):
        card_set.add(f"C{i}", colors=c)
        casts.append(card_set.play(f"C{i}"))
    assert sw._census_opponent(casts, {}, {})["top_colors"] == top


def test_rounding_is_half_to_even_on_the_stored_value(sw, card_set):
    # mana values 1,2,2,2,2,2,2,2 average 1.875, exactly halfway: 1.88 (8 is even);
    # 1 creature in 8 gives 0.125, exactly halfway: 0.12.
    card_set.add("One", cmc=1)
    card_set.add("Two", cmc=2, creature=False)
    casts = [card_set.play("One")] + [card_set.play("Two")] * 7
    got = sw._census_opponent(casts, {}, {})
    assert (got["avg_cmc"], got["creature_ratio"]) == (round(15 / 8, 2), 0.12) == (1.88, 0.12)


def test_removal_seen_uses_the_roles_of_the_cast(sw):
    casts = [play("Searing Bolt"), play("Molten Verdict"), play("Kilnheart Shaman"), play("Skyhollow Courier")]
    got = sw._census_opponent(casts, {}, meta_for(*[c["name"] for c in casts]))
    assert got["removal_seen"] == 3


@pytest.mark.parametrize("avg, ratio, label", [
    (2.7, 0.55, "aggro"), (3.5, 0.4, "control"), (2.7, 0.54, "midrange"), (2.71, 0.9, "midrange"),
    (3.49, 0.1, "midrange"), (5, 0, "control"), (1, 1, "aggro"),
])
def test_archetype_thresholds_include_equality(sw, avg, ratio, label):
    assert sw._archetype_from_census(census(avg_cmc=avg, creature_ratio=ratio)) == label


def test_archetype_thresholds_are_read_from_the_module(sw, monkeypatch):
    monkeypatch.setattr(sw, "AGGRO_AVG_CMC", 3.0)
    assert sw._archetype_from_census(census(avg_cmc=2.9, creature_ratio=0.6)) == "aggro"
    monkeypatch.setattr(sw, "CONTROL_CREATURE_RATIO", 0.5)
    assert sw._archetype_from_census(census(avg_cmc=3.6, creature_ratio=0.5)) == "control"


def test_archetype_reads_keys_as_it_needs_them(sw):
    with pytest.raises(KeyError, match="cards_observed"):
        sw._archetype_from_census({})
    assert sw._archetype_from_census({"cards_observed": 0}) == "unknown"
    with pytest.raises(KeyError, match="avg_cmc"):
        sw._archetype_from_census({"cards_observed": 3, "creature_ratio": 0.5})
    with pytest.raises(KeyError, match="creature_ratio"):
        sw._archetype_from_census({"cards_observed": 3, "avg_cmc": 2.0})
