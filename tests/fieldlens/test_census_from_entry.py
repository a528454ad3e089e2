"""The opponent profile an archetype's typical main deck stands for."""
import json

import pytest

from service import rulesleaf, swapwise

KEYS = ["cards_observed", "unknown_skipped", "creatures", "fliers", "artifacts", "equipment", "enchantments",
        "removal_seen", "bombs", "avg_cmc", "creature_ratio", "top_colors", "from_meta_list"]


def row(n, c, p):
    return {"n": n, "c": c, "p": p}


# A red-black list over the made-up card set; every card but one is known.
RAKDOS = {"name": "Rakdos Midrange", "main": [
    row("pyrewing dragon", 2, 80),      # creature, flier, mana value 6: a bomb
    row("searing bolt", 4, 100),        # removal (damage to any target)
    row("molten verdict", 2, 50),       # removal (damage to target creature)
    row("runed warblade", 1, 30),       # artifact equipment, colourless
    row("mountain", 18, 100),           # a land: counts nowhere
    row("ashmaw reaver", 4, 100),       # creature, mana value 3, presence 100: a bomb
    row("kilnheart shaman", 3, 59.9),   # creature, presence under 60: no bomb; removal
    row("unknown card", 4, 100),        # not in the card index
    row("frostbind", 2, 100),           # enchantment
    row("never played", 4, 0),
]}


@pytest.fixture(autouse=True)
def fresh_rules_text():
    rulesleaf.clear_cache()
    yield
    rulesleaf.clear_cache()


def test_census_of_a_typical_list(fl):
    census = fl.census_from_entry(RAKDOS)
    assert list(census) == KEYS
    assert census == {
        "cards_observed": 20,       # 18.697 expected cards, raised to 20
        "unknown_skipped": 0,
        "creatures": 7,             # 1.6 + 4 + 1.797
        "fliers": 2,                # 1.6
        "artifacts": 0,             # 0.3
        "equipment": 0,
        "enchantments": 2,
        "removal_seen": 7,          # 4 + 1 + 1.797
        "bombs": ["pyrewing dragon", "ashmaw reaver"],
        "avg_cmc": 2.17,            # 40.591 / 18.697
        "creature_ratio": 0.4,      # 7.397 / 18.697
        "top_colors": "RB",
        "from_meta_list": True,
    }
    assert [type(census[k]) for k in KEYS] == [int] * 8 + [list, float, float, str, bool]


def test_entry_without_main_deck(fl, monkeypatch):
    calls = []
    monkeypatch.setattr(fl, "prefetch_async", lambda names: calls.append(("prefetch", names)))
    monkeypatch.setattr(fl, "get_cached_meta", lambda names: calls.append(("meta", names)) or {})
    census = fl.census_from_entry({"name": "Nothing"})
    assert json.dumps(census) == json.dumps({
        "cards_observed": 20, "unknown_skipped": 0, "creatures": 0, "fliers": 0, "artifacts": 0, "equipment": 0,
        "enchantments": 0, "removal_seen": 0, "bombs": [], "avg_cmc": 0, "creature_ratio": 0, "top_colors": "",
        "from_meta_list": True})
    assert calls == [("prefetch", []), ("meta", [])]


def test_rules_text_is_asked_for_every_row_and_cards_only_for_counted_ones(fl, monkeypatch):
    calls, looked_up = [], []
    monkeypatch.setattr(fl, "prefetch_async", lambda names: calls.append(("prefetch", names)))
    monkeypatch.setattr(fl, "get_cached_meta", lambda names: calls.append(("meta", names)) or {})
    monkeypatch.setattr(fl, "lookup_by_name", lambda name: looked_up.append(name))
    entry = {"main": [row("Mountain", 20, 100), {"c": 4, "p": 100}, row("absent", 4, 0), row("no copies", None, 90),
                      {"n": "no presence", "c": 4}, row("spell", 1, 100)]}
    census = fl.census_from_entry(entry)
    names = ["Mountain", "", "absent", "no copies", "no presence", "spell"]
    assert calls == [("prefetch", names), ("meta", names)]
    assert calls[0][1] is not calls[1][1]  # each call gets its own list
    assert looked_up == ["Mountain", "", "spell"]
    # Nothing is known, not even the land: 25 non-creatures of mana value 0.
    assert (census["cards_observed"], census["avg_cmc"], census["creature_ratio"]) == (25, 0.0, 0.0)


def test_before_rules_text_is_loaded_only_the_record_counts(fl, monkeypatch):
    monkeypatch.setattr(fl, "prefetch_async", lambda names: None)  # the fetch has not finished yet
    census = fl.census_from_entry(RAKDOS)
    assert (census["creatures"], census["fliers"], census["enchantments"], census["equipment"],
            census["removal_seen"]) == (7, 0, 0, 0, 0)


@pytest.mark.parametrize("copies, observed", [(20.5, 20), (21.5, 22), (22.5, 22), (30, 30)])
def test_counts_round_half_to_even(fl, copies, observed):
    census = fl.census_from_entry({"main": [row("dawnrail squire", copies, 100)]})
    assert (census["cards_observed"], census["creatures"]) == (observed, observed)


def test_colour_ties_keep_the_order_of_first_appearance(fl):
    census = fl.census_from_entry({"main": [row("cinder whelp", 1, 100), row("tidepool sprite", 1, 100),
                                            row("dawnrail squire", 1, 100), row("stormfire adept", 1, 100)]})
    assert census["top_colors"] == "RU"  # red and blue end at 2 each; red was counted first


def test_fifth_bomb_is_dropped(fl):
    bombs = ["cathedral colossus", "sunforge paladin", "dawnbreak cavalier", "gleamwing griffin", "pyrewing dragon"]
    census = fl.census_from_entry({"main": [row("bastion pikeman", 4, 59.9), row("lantern acolyte", 4, 100)]
                                            + [row(n, 1, 60) for n in bombs]})
    assert census["bombs"] == bombs[:4]


@pytest.mark.parametrize("entry, error", [
    ({"main": [row("a", "many", 100)]}, ValueError),
    ({"main": ["not a row"]}, AttributeError),
])
def test_malformed_entry_passes_its_error_to_the_caller(fl, entry, error):
    with pytest.raises(error):
        fl.census_from_entry(entry)


def test_entry_of_the_wrong_type_is_refused(fl, monkeypatch):
    calls = []
    monkeypatch.setattr(fl, "prefetch_async", calls.append)
    with pytest.raises(TypeError):
        fl.census_from_entry([row("a", 1, 100)])
    assert calls == []


def test_census_drives_the_sideboard_engine(fl):
    # The sideboard planner takes this census in place of one counted from casts.
    census = fl.census_from_entry(RAKDOS)
    main = [{"cat_id": 70001, "name": "Dawnrail Squire", "count": 4, "colors": "W"},
            {"cat_id": 70019, "name": "Radiant Verdict", "count": 2, "colors": "W"}]
    side = [{"cat_id": 70029, "name": "Aurora Proclamation", "count": 2, "colors": "W"}]
    advice = swapwise.suggest_sideboard(main, side, [], None, census_override=census,
                                        opp_label="Rakdos Midrange (93%)",
                                        expect_side=fl.expected_sideboard(RAKDOS))
    assert advice["opponent_summary"] is census
    assert advice["opponent_archetype"] == "midrange"
