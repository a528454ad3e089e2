"""The signature-card lookup and its memory."""
import pytest

from service import kindsorter, tallyhall

sig = tallyhall._signature_card_for_archetype


@pytest.fixture
def classifier(monkeypatch):
    """A classifier with the given data; records the argument lists it got."""
    state = {"data": {}, "calls": []}

    def load_archetypes(*args):
        state["calls"].append(args)
        data = state["data"]
        if isinstance(data, BaseException):
            raise data
        return data
    monkeypatch.setattr(kindsorter, "load_archetypes", load_archetypes)
    return state


def test_empty_archetype_asks_nothing(classifier):
    assert sig("") == "" and sig(None, "Modern") == ""
    assert classifier["calls"] == [] and tallyhall._SIG_CACHE == {}


def test_keys_are_trimmed_and_lower_cased_but_the_format_is_passed_untrimmed(classifier):
    classifier["data"] = {"x": [{"name": " izzet PROWESS ", "signature_cards": ["Spark"]}]}
    assert sig(" Izzet Prowess", "mODERN ") == "Spark"
    assert sig("izzet prowess", "Modern") == "Spark"
    assert sig("IZZET PROWESS ", "modern") == "Spark"
    assert classifier["calls"] == [("Modern ",)]
    assert tallyhall._SIG_CACHE == {("izzet prowess", "modern"): "Spark"}


def test_empty_format_asks_for_every_format_and_blank_format_shares_its_key(classifier):
    classifier["data"] = {"a": [{"name": "Burn", "signature_cards": ["Bolt"]}]}
    assert sig("Burn") == "Bolt"
    assert sig("Burn", "   ") == "Bolt"
    assert classifier["calls"] == [()]
    tallyhall._SIG_CACHE.clear()
    assert sig("Burn", "   ") == "Bolt"
    assert classifier["calls"] == [(), ("   ",)]


def test_entries_without_cards_are_passed_over(classifier):
    classifier["data"] = {
        "a": [{"name": "Burn"}, {"name": "Burn", "signature_cards": []}, {"name": "Tron"}],
        "b": [{"name": "Burn", "signature_cards": ["Bolt", "Rift"]}, {"name": "Burn", "signature_cards": ["X"]}],
    }
    assert sig("burn") == "Bolt"


def test_an_empty_first_card_ends_its_list_only(classifier):
    classifier["data"] = {"a": [{"name": "Burn", "signature_cards": [""]}, {"name": "Burn", "signature_cards": ["Y"]}],
                          "b": [{"name": "Burn", "signature_cards": ["Bolt"]}]}
    assert sig("Burn") == "Bolt"
    tallyhall._SIG_CACHE.clear()
    classifier["data"] = {"a": [{"name": "Burn", "signature_cards": [""]}, {"name": "Burn", "signature_cards": ["Y"]}]}
    assert sig("Burn") == ""


def test_a_miss_is_remembered(classifier):
    classifier["data"] = {"a": [{"name": "Tron", "signature_cards": ["Karn"]}]}
    assert sig("Burn", "Modern") == ""
    classifier["data"] = {"a": [{"name": "Burn", "signature_cards": ["Bolt"]}]}
    assert sig("Burn", "Modern") == ""
    assert len(classifier["calls"]) == 1


@pytest.mark.parametrize("failure", [
    OSError("no file"), ValueError("broken data"), RuntimeError("classifier bug"), None, {"a": 5},
    {"a": [{"name": 7}]}, {"a": ["not an entry"]}, [1, 2],
])
def test_a_failing_classifier_costs_this_card_only(classifier, failure):
    classifier["data"] = failure
    assert sig("Burn", "Modern") == ""
    assert tallyhall._SIG_CACHE == {}
    classifier["data"] = {"a": [{"name": "Burn", "signature_cards": ["Bolt"]}]}
    assert sig("Burn", "Modern") == "Bolt"


def test_a_missing_classifier_gives_no_card(monkeypatch):
    monkeypatch.delattr(kindsorter, "load_archetypes")
    assert sig("Burn", "Modern") == ""
    assert tallyhall._SIG_CACHE == {}


def test_the_overview_survives_a_failing_classifier(classifier, tmp_path):
    classifier["data"] = RuntimeError("down")
    store = tallyhall.MatchupStore(str(tmp_path))
    for _ in range(3):
        store.record_game(your_archetype="Burn", your_format="Modern", opp_archetype="Tron", result="win")
    out = store.overview()
    assert out["top_decks"][0]["signature_card"] == "" and out["best_matchup"]["opp_signature_card"] == ""


def test_the_stand_in_classifier_answers_by_format():
    assert sig("Izzet Prowess", "pioneer") == "Flickerbolt Sprite"
    assert sig("Izzet Prowess") == "Sparkwing Courier"
    assert sig("Izzet Prowess", "Vintage") == ""
