"""Naming the opponent's archetype from the cards they cast."""
import gc
import json

import pytest

from conftest import burn_index
from service import quillbook


def cast(name, cat_id=0):
    return {"cat_id": cat_id, "name": name, "colors": ""}


def archetype(name, signature=(), main=()):
    return {"name": name,
            "signature": [{"n": n, "w": w} for n, w in signature],
            "main": [{"n": n, "c": 4, "p": p} for n, p in main]}


class CardIndex:
    """A card index that knows no card and remembers every question."""

    def __init__(self, fl, monkeypatch, records=None):
        self.asked = []
        self.records = records or {}
        monkeypatch.setattr(fl, "lookup_local", self.lookup_local)
        monkeypatch.setattr(fl, "lookup_by_name", self.lookup_by_name)

    def lookup_local(self, cat_id):
        self.asked.append(("local", cat_id))
        return self.records.get(cat_id)

    def lookup_by_name(self, name):
        self.asked.append(("name", name))
        return self.records.get(name)


@pytest.mark.parametrize("archetypes, named, confidence", [
    ([archetype("Lone", [("a", 1.0), ("b", 1.0)])], "Lone", 0.93),
    ([archetype("First", [("a", 1.0), ("b", 1.0)]), archetype("Second", [("b", 1.0), ("a", 1.0)])], "First", 0.48),
    ([archetype("Faint", [("a", 0.05), ("b", 0.05)])], "Faint", 0.4),
    ([archetype("Low tie", [("a", 0.125), ("b", 0.125)]), archetype("Other", [("a", 0.125), ("b", 0.125)])],
     None, None),
    ([archetype("Staples only", main=[("a", 100), ("b", 100), ("c", 100)])], None, None),
    ([archetype("One and two staples", [("a", 1.0)], [("b", 50), ("c", 50)])], "One and two staples", 0.89),
    ([archetype("One and one staple", [("a", 1.0)], [("b", 50)])], None, None),
    ([archetype("Fails the bar", [("a", 3.0)], [("b", 100)]), archetype("Would pass", [("a", 0.5), ("b", 0.5)])],
     None, None),
    ([archetype("Signature also in main", [("a", 1.0), ("b", 1.0)], [("a", 100), ("b", 100)])],
     "Signature also in main", 0.93),
])
def test_worked_values(fl, monkeypatch, archetypes, named, confidence):
    CardIndex(fl, monkeypatch)
    got = fl.identify_from_observed([cast("A"), cast("b"), cast(" C ")], {"archetypes": archetypes})
    if named is None:
        assert got is None
    else:
        assert (got["name"], got["confidence"]) == (named, confidence)


def test_match_names_the_entry_itself_and_the_hits_as_the_index_spells_them(fl, monkeypatch):
    CardIndex(fl, monkeypatch)
    entry = {"signature": [{"n": "Not Lower"}, {"n": "bolt", "w": "0.5"}, {"w": 9}, {"n": "guide", "w": 1}],
             "main": [{"n": "swiftspear", "p": 50}, {"n": "bolt", "p": 100}, {"n": "spike", "p": 100}],
             "name": ""}
    index = {"archetypes": [entry]}
    got = fl.identify_from_observed(observed=[cast("Bolt"), cast("GUIDE"), cast("spike"), cast("swiftspear"),
                                              cast("not lower")], index=index)
    assert list(got) == ["name", "confidence", "matched", "entry"]
    assert got["name"] == "?"
    assert got["matched"] == ["bolt", "guide", "swiftspear", "spike"]
    assert got["entry"] is entry
    # 0.5 + 1 + 0.1 + 0.2 = 1.8
    assert json.dumps(got["confidence"]) == "0.92"


@pytest.mark.parametrize("index", [None, {}, {"archetypes": []}, {"archetypes": None}, {"format": "Modern"}])
def test_no_archetypes_gives_none_without_asking_the_card_index(fl, monkeypatch, index):
    cards = CardIndex(fl, monkeypatch)
    assert fl.identify_from_observed([cast("goblin guide"), cast("lava spike")], index) is None
    assert cards.asked == []


@pytest.mark.parametrize("names", [
    ["goblin guide"] * 5,
    ["goblin guide", " Goblin Guide ", "GOBLIN GUIDE"],
    ["goblin guide", "", "#1234", "  "],
    [],
])
def test_fewer_than_two_distinct_names_identify_nothing(fl, monkeypatch, names):
    CardIndex(fl, monkeypatch)
    index = {"archetypes": [archetype("Burn", [("goblin guide", 5.0), ("lava spike", 5.0), ("", 5.0)])]}
    assert fl.identify_from_observed([cast(n) for n in names], index) is None


def test_names_resolve_through_the_card_index(fl, monkeypatch):
    # Catalogue ids win over the row's name; the catalogue's spelling wins too.
    records = {501: {"name": "Goblin Guide"}, "bolt": {"name": "Lava Spike"}, 502: {"name": ""}}
    cards = CardIndex(fl, monkeypatch, records)
    index = burn_index()
    got = fl.identify_from_observed([cast("not this", 501), cast("bolt"), cast("#77", 502)], index)
    assert got["name"] == "Mono-Red Burn"
    assert got["matched"] == ["goblin guide", "lava spike"]
    assert cards.asked == [("local", 501), ("name", "bolt"), ("local", 502)]  # a true record ends the search


@pytest.mark.parametrize("row, asked, name", [
    ({"cat_id": 501, "name": "row name"}, [("local", 501)], "Goblin Guide"),
    ({"cat_id": "501", "name": "row name"}, [("local", 501)], "Goblin Guide"),
    ({"cat_id": 999, "name": "row name"}, [("local", 999), ("name", "row name")], "row name"),
    ({"cat_id": 0, "name": "bolt"}, [("name", "bolt")], "Lightning Bolt"),
    ({"name": "empty record"}, [("name", "empty record")], "empty record"),
    ({"cat_id": None, "name": None}, [("name", "")], ""),
    ({}, [("name", "")], ""),
])
def test_resolve_name(fl, monkeypatch, row, asked, name):
    cards = CardIndex(fl, monkeypatch, {501: {"name": "Goblin Guide"}, "bolt": {"name": "Lightning Bolt"},
                                        "empty record": {"name": ""}})
    assert fl._resolve_name(row) == name
    assert fl._resolve_name(card=row) == name
    assert cards.asked == asked * 2


def test_resolve_name_with_the_made_up_card_set(fl):
    some = next(iter(quillbook._quillbook.items()))
    assert fl._resolve_name({"cat_id": some[0]}) == some[1]["name"]
    assert fl._resolve_name({"name": some[1]["name"].upper()}) == some[1]["name"]


def test_bar_and_weight_are_read_from_the_module_at_each_call(fl, monkeypatch):
    CardIndex(fl, monkeypatch)
    index = {"archetypes": [archetype("One", [("a", 1.0)], [("b", 50)])]}
    observed = [cast("a"), cast("b")]
    assert fl.identify_from_observed(observed, index) is None
    monkeypatch.setattr(fl, "MIN_STAPLE_SUPPORT", 1)
    assert fl.identify_from_observed(observed, index)["confidence"] == round(1.1 / 1.25, 2)
    monkeypatch.setattr(fl, "STAPLE_WEIGHT", 1.0)
    assert fl.identify_from_observed(observed, index)["confidence"] == round(1.5 / 1.65, 2)


@pytest.mark.parametrize("index, error", [
    ({"archetypes": ["not an entry"]}, AttributeError),
    ({"archetypes": [{"signature": [{"n": "a", "w": "heavy"}, {"n": "b", "w": 1}]}]}, ValueError),
    ({"archetypes": [{"signature": [{"n": "a", "w": 1}], "main": [{"n": "b", "p": "most"}]}]}, TypeError),
])
def test_malformed_index_passes_its_error_to_the_caller(fl, monkeypatch, index, error):
    CardIndex(fl, monkeypatch)
    with pytest.raises(error):
        fl.identify_from_observed([cast("a"), cast("b")], index)


def test_card_index_errors_pass_to_the_caller(fl, monkeypatch):
    def broken(name):
        raise LookupError("index not loaded")

    monkeypatch.setattr(fl, "lookup_by_name", broken)
    with pytest.raises(LookupError):
        fl.identify_from_observed([cast("a"), cast("b")], burn_index())


@pytest.mark.parametrize("observed, index", [
    ("goblin guide", burn_index()),
    ([cast("a")], ["not", "an", "index"]),
])
def test_arguments_of_the_wrong_type_are_refused(fl, monkeypatch, observed, index):
    cards = CardIndex(fl, monkeypatch)
    with pytest.raises(TypeError):
        fl.identify_from_observed(observed, index)
    assert cards.asked == []


class Named(str):
    """An index name of a str subclass: matched by its characters."""

    def __hash__(self):
        return 0

    def __eq__(self, other):
        return False


@pytest.mark.parametrize("observed, signature", [
    # Non-ASCII names are stripped and lower-cased as str does.
    (["\u3000ÜRZA'S SAGA\u00a0", "ÆTHER VIAL"], ["ürza's saga", "æther vial"]),
    # ASCII names lose every white space str.strip() removes, separators included.
    (["\x1cGoblin Guide\x1f", "\x0bLava Spike\x0c"], ["goblin guide", "lava spike"]),
    (["goblin guide", "lava spike"], [Named("goblin guide"), Named("lava spike")]),
])
def test_names_match_by_their_characters(fl, monkeypatch, observed, signature):
    CardIndex(fl, monkeypatch)
    entry = {"name": "Found", "signature": [{"n": n, "w": 1.0} for n in signature]}
    got = fl.identify_from_observed([cast(n) for n in observed], {"archetypes": [entry]})
    assert got["name"] == "Found" and got["matched"] == signature


def test_names_that_are_not_text_match_nothing_but_are_hashed(fl, monkeypatch):
    CardIndex(fl, monkeypatch)
    entry = {"signature": [{"n": ("goblin guide",), "w": 1.0}, {"n": "lava spike", "w": 1.0}]}
    assert fl.identify_from_observed([cast("goblin guide"), cast("lava spike")], {"archetypes": [entry]}) is None
    entry["signature"].append({"n": ["unhashable"], "w": 1.0})
    with pytest.raises(TypeError):
        fl.identify_from_observed([cast("goblin guide"), cast("lava spike")], {"archetypes": [entry]})


def test_an_index_changed_while_it_is_read_does_not_break_the_call(fl, monkeypatch):
    CardIndex(fl, monkeypatch)

    class Clearing:
        def __init__(self, rows):
            self.rows = rows

        def __hash__(self):
            self.rows.clear()
            return 1

    class Weight:
        def __init__(self, rows):
            self.rows = rows

        def __float__(self):
            self.rows.clear()
            return 1.0

    main = [{"n": "x", "p": 100}]
    main.append({"n": Clearing(main), "p": 100})
    signature = [{"n": "a", "w": 1.0}]
    signature.append({"n": "b", "w": Weight(signature)})
    index = {"archetypes": [{"name": "Changing", "signature": signature, "main": main}]}
    try:
        fl.identify_from_observed([cast("a"), cast("b"), cast("x")], index)
    except IndexError:
        pass  # the hits' rows are gone by the time their names are read


@pytest.mark.parametrize("call", [
    lambda fl: fl.identify_from_observed([]),
    lambda fl: fl.identify_from_observed([], None, None),
    lambda fl: fl.identify_from_observed([], index=None, observed=[]),
    lambda fl: fl._resolve_name(row={}),
    lambda fl: fl.expected_sideboard({}, 6, 7),
    lambda fl: fl.census_from_entry(),
])
def test_calls_that_do_not_fit_the_parameters_are_refused(fl, call):
    with pytest.raises(TypeError):
        call(fl)


class FalseRecord(dict):
    """An empty record that fails when it is read: a false answer is never read."""

    def get(self, *args):
        raise AssertionError("a false record was read")


@pytest.mark.parametrize("call", [
    lambda fl: fl._resolve_name({"cat_id": 3, "name": "Row Name"}),
    lambda fl: fl.identify_from_observed([cast("goblin guide", 3), cast("lava spike")], burn_index()),
    lambda fl: fl.census_from_entry({"main": [{"n": "unknown card", "c": 4, "p": 100}]}),
    lambda fl: fl.expected_sideboard({"side": [{"n": "rest in peace", "c": 2, "p": 90}]}),
])
def test_a_false_record_counts_as_no_record(fl, monkeypatch, call):
    monkeypatch.setattr(fl, "lookup_local", lambda cat_id: None)
    monkeypatch.setattr(fl, "lookup_by_name", lambda name: None)
    expected = call(fl)
    monkeypatch.setattr(fl, "lookup_local", lambda cat_id: FalseRecord())
    monkeypatch.setattr(fl, "lookup_by_name", lambda name: FalseRecord())
    assert call(fl) == expected


def test_card_index_is_read_from_the_module_at_each_lookup(fl, monkeypatch):
    asked = []

    def first(name):
        asked.append(("first", name))
        monkeypatch.setattr(fl, "lookup_by_name", lambda name: asked.append(("second", name)))

    class RebindingId:
        # int() of the id runs before the lookup is read from the module.
        def __int__(self):
            monkeypatch.setattr(fl, "lookup_local", lambda cat_id: asked.append(("local", cat_id)))
            return 7

    monkeypatch.setattr(fl, "lookup_by_name", first)
    monkeypatch.setattr(fl, "lookup_local", lambda cat_id: pytest.fail("the lookup was read before int()"))
    fl.identify_from_observed([cast("a"), cast("b"), {"cat_id": RebindingId(), "name": "c"}], burn_index())
    assert asked == [("first", "a"), ("second", "b"), ("local", 7), ("second", "c")]


def every_list_read_whole():
    """What code that finds lists through the collector may do: read each one."""
    for found in gc.get_objects():
        if type(found) is list:
            list(found)


class WalkingRow(dict):
    """A row whose .get first reads every list the collector knows."""

    def get(self, key, default=None):
        every_list_read_whole()
        return super().get(key, default)


@pytest.mark.parametrize("call", [
    lambda fl: fl.census_from_entry({"main": [WalkingRow(n="a", c=4, p=100), WalkingRow(n="b", c=2, p=50)]}),
    lambda fl: fl.expected_sideboard({"side": [{"n": "a", "c": 2, "p": 90}, {"n": "b", "c": 1, "p": 80}]}),
])
def test_lists_are_whole_whenever_python_code_runs(fl, monkeypatch, call):
    def lookup_by_name(name):
        every_list_read_whole()
        return None

    monkeypatch.setattr(fl, "lookup_by_name", lookup_by_name)
    call(fl)
