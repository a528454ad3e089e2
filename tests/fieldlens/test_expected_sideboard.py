"""What an archetype's sideboard typically holds."""
import json

import pytest


def side(*rows):
    return {"name": "Burn", "side": [dict(zip(("n", "c", "p"), r)) for r in rows]}


COMMON = side(("skullcrack", 3, 80), ("rare hate", 1, 24.9), ("path to exile", 2, 25), ("kor firewalker", 4, 60),
              ("deflecting palm", 2, 40), ("sanctifier en-vec", 2, 35), ("smash to smithereens", 1, 30),
              ("roiling vortex", 2, 26), ("eidolon", 1, 99))


@pytest.mark.parametrize("kwargs, names", [
    ({}, ["Skullcrack", "Path To Exile", "Kor Firewalker", "Deflecting Palm", "Sanctifier En-Vec",
          "Smash To Smithereens"]),
    ({"limit": 2}, ["Skullcrack", "Path To Exile"]),
    ({"limit": 100}, ["Skullcrack", "Path To Exile", "Kor Firewalker", "Deflecting Palm", "Sanctifier En-Vec",
                      "Smash To Smithereens", "Roiling Vortex", "Eidolon"]),
    ({"limit": 0}, []),
    ({"limit": -1}, []),
])
def test_common_sideboard_cards_in_index_order(fl, kwargs, names):
    assert [card["name"] for card in fl.expected_sideboard(COMMON, **kwargs)] == names


def test_limit_by_position(fl):
    assert len(fl.expected_sideboard(COMMON, 3)) == 3


def test_rows_keep_copies_and_presence_as_the_index_holds_them(fl):
    entry = {"side": [{"n": "skullcrack", "p": 80}, {"n": "path to exile", "c": 2.5, "p": 25},
                      {"n": "no presence", "c": 2}, {"c": 1, "p": 50}]}
    got = fl.expected_sideboard(entry)
    assert json.dumps(got) == json.dumps([{"name": "Skullcrack", "c": None, "p": 80},
                                          {"name": "Path To Exile", "c": 2.5, "p": 25},
                                          {"name": "", "c": 1, "p": 50}])


def test_known_cards_are_spelled_as_the_card_index_spells_them(fl):
    # Title-casing alone would show "Wayfarer'S Compass".
    entry = side(("wayfarer's compass", 2, 50), ("elf's war-axe 2nd", 1, 50), ("SEARING BOLT", 1, 50))
    assert [c["name"] for c in fl.expected_sideboard(entry)] == \
        ["Wayfarer's Compass", "Elf'S War-Axe 2Nd", "Searing Bolt"]


def test_card_index_is_read_from_the_module_at_each_call(fl, monkeypatch):
    asked = []
    monkeypatch.setattr(fl, "lookup_by_name", lambda name: asked.append(name) or {"name": "Kozilek's Return"})
    assert fl.expected_sideboard(side(("kozilek's return", 2, 60)))[0]["name"] == "Kozilek's Return"
    assert asked == ["kozilek's return"]


@pytest.mark.parametrize("entry", [{}, {"side": None}, {"side": []}, side(("rare", 1, 10))])
def test_nothing_to_expect(fl, entry):
    assert fl.expected_sideboard(entry) == []


def test_rows_past_the_limit_are_not_read(fl):
    entry = {"side": [{"n": "a", "p": 50}, {"n": "b", "p": 50}, "not a row"]}
    assert len(fl.expected_sideboard(entry, 2)) == 2
    with pytest.raises(AttributeError):
        fl.expected_sideboard(entry, 3)


@pytest.mark.parametrize("entry, limit", [(["not", "an", "entry"], 6), (COMMON, "6")])
def test_arguments_of_the_wrong_type_are_refused(fl, entry, limit):
    with pytest.raises(TypeError):
        fl.expected_sideboard(entry, limit)
