"""The constructed sideboard guide: the user's deck recognised format by
format, the recognised archetype handed to the match, and the advisor's
answer wrapped for the page."""
import sys

import pytest

from service import benchplan, kindsorter
from service.api import Api
from service.routebook import DeckState, Routebook

FORMATS = ["Modern", "Standard", "Pioneer", "Legacy", "Pauper", "Vintage", "Premodern"]
MAIN = [{"name": "Sparkwing Courier", "count": 4}, {"name": "Island", "count": "18"}]
SIDE = [{"name": "Frostbind", "count": 2}]
PLAN = {"available": True, "in": [{"name": "Frostbind", "count": 2}], "out": [{"name": "Island", "count": 2}],
        "notes": ["trade early"]}


class Deck:
    """A deck state that gives a fixed snapshot and logs the hand-overs."""

    def __init__(self, snapshot, attach_error=None):
        self.snapshot = snapshot
        self.attached = []
        self.attach_error = attach_error

    def to_dict(self):
        if isinstance(self.snapshot, Exception):
            raise self.snapshot
        return self.snapshot

    def attach_match_archetypes(self, **kw):
        self.attached.append(kw)
        if self.attach_error:
            raise self.attach_error


class Advisors:
    """The classifier and the advisor in place of the package's, answering
    from per-format scores and logging every call."""

    def __init__(self, monkeypatch):
        self.scores = {}  # format -> score, or an exception to raise
        self.archetype = "Izzet Prowess"
        self.plan = dict(PLAN)
        self.classified = []
        self.advised = []
        monkeypatch.setattr(kindsorter, "classify_decklist", self.classify)
        monkeypatch.setattr(benchplan, "suggest_benchplan", self.advise)

    def classify(self, decklist, *, format_hint):
        self.classified.append((format_hint, decklist))
        score = self.scores.get(format_hint, 0)
        if isinstance(score, Exception):
            raise score
        return {"archetype": self.archetype, "score": score}

    def advise(self, *args, **kw):
        self.advised.append((args, kw))
        if isinstance(self.plan, Exception):
            raise self.plan
        return self.plan


@pytest.fixture
def advisors(monkeypatch):
    return Advisors(monkeypatch)


def guide_for(deck, opp="Gruul Stompy"):
    return Api(deck_state=deck).get_sideboard_guide(opp)


@pytest.mark.parametrize("opp, snapshot, reason", [
    ("Unknown", None, "unknown_archetype"),
    (None, {"main": MAIN}, "unknown_archetype"),
    ("", {"main": MAIN}, "unknown_archetype"),
    ("Unknown", {"main": MAIN}, "unknown_archetype"),
    ("Gruul Stompy", None, "no_deck"),
    ("Gruul Stompy", {}, "no_deck"),
    ("Gruul Stompy", {"main": [], "side": SIDE}, "no_deck"),
    ("Gruul Stompy", {"side": SIDE}, "no_deck"),
])
def test_refusals_touch_neither_classifier_nor_advisor(advisors, opp, snapshot, reason):
    deck = None if snapshot is None else Deck(snapshot)
    advisors.scores = {"Modern": 9}
    assert guide_for(deck, opp) == {"available": False, "reason": reason}
    assert advisors.classified == [] and advisors.advised == []
    assert deck is None or deck.attached == []


def test_a_guide_from_the_recognised_deck(advisors, capsys):
    snapshot = {"main": MAIN + [{"name": "", "count": 1}, {"count": 3}], "side": SIDE + [{"name": None}]}
    deck = Deck(snapshot)
    advisors.scores = {"Pioneer": 4}
    result = guide_for(deck)
    assert result == {"available": True,
                      "guide": {"your_archetype": "Izzet Prowess", "your_format": "Pioneer",
                                "opp_archetype": "Gruul Stompy", "in": PLAN["in"], "out": PLAN["out"],
                                "notes": PLAN["notes"]},
                      "your_archetype": "Izzet Prowess", "your_format": "Pioneer"}
    assert list(result) == ["available", "guide", "your_archetype", "your_format"]
    assert list(result["guide"]) == ["your_archetype", "your_format", "opp_archetype", "in", "out", "notes"]
    assert result["guide"]["in"] is PLAN["in"] and result["guide"]["notes"] is PLAN["notes"]
    # Every format asked in order, with the named main rows as they are and never the sideboard.
    assert [fmt for fmt, _ in advisors.classified] == FORMATS
    assert all(decklist == {"main": MAIN, "sideboard": []} for _, decklist in advisors.classified)
    assert advisors.advised == [((MAIN, SIDE, "Gruul Stompy"), {"your_format": "Pioneer"})]
    assert deck.attached == [{"your_archetype": "Izzet Prowess", "your_format": "Pioneer"}]
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("scores, archetype, chosen", [
    ({"Modern": 5, "Pioneer": 5}, "Izzet Prowess", "Modern"),
    ({"Modern": 4, "Legacy": 6}, "Izzet Prowess", "Legacy"),
    ({"Premodern": 3}, "Izzet Prowess", "Premodern"),
    ({"Modern": 3.5, "Standard": 3.25, "Vintage": 3.5}, "Izzet Prowess", "Modern"),
    ({"Modern": RuntimeError("no data"), "Pauper": 7, "Vintage": ValueError("bad")}, "Izzet Prowess", "Pauper"),
    ({"Modern": 2.99, "Legacy": None, "Pauper": 0}, "Izzet Prowess", None),
    ({fmt: RuntimeError("down") for fmt in FORMATS}, "Izzet Prowess", None),
    ({"Modern": 8}, "Unknown", None),
    ({"Modern": 8}, "", None),
    ({"Modern": 8}, None, None),
])
def test_the_format_order_and_score_floor(advisors, scores, archetype, chosen):
    deck = Deck({"main": MAIN, "side": SIDE})
    advisors.scores, advisors.archetype = scores, archetype
    result = guide_for(deck)
    if chosen is None:
        assert result == {"available": False, "reason": "unknown_archetype"}
        assert deck.attached == [] and advisors.advised == []
    else:
        assert (result["your_format"], result["guide"]["your_format"]) == (chosen, chosen)
        assert deck.attached == [{"your_archetype": archetype, "your_format": chosen}]
    assert len(advisors.classified) == len(FORMATS)


@pytest.mark.parametrize("plan, reason", [
    ({"available": False}, "unknown_archetype"),
    ({"available": False, "reason": None}, None),
    ({"available": 0, "reason": "no_plan", "in": []}, "no_plan"),
    ({}, "unknown_archetype"),
])
def test_the_advisors_refusal_names_the_recognised_deck(advisors, plan, reason):
    advisors.scores, advisors.plan = {"Modern": 5}, plan
    result = guide_for(Deck({"main": MAIN}))
    assert result == {"available": False, "reason": reason, "your_archetype": "Izzet Prowess",
                      "your_format": "Modern"}
    assert list(result) == ["available", "reason", "your_archetype", "your_format"]
    assert advisors.advised == [((MAIN, [], "Gruul Stompy"), {"your_format": "Modern"})]


@pytest.mark.parametrize("deck", [
    Deck({"main": MAIN}, attach_error=RuntimeError("match gone")),
    type("Bare", (), {"to_dict": lambda self: {"main": MAIN}})(),  # no hand-over method at all
])
def test_a_failing_hand_over_is_skipped_silently(advisors, capsys, deck):
    advisors.scores = {"Standard": 3}
    assert guide_for(deck)["guide"]["your_format"] == "Standard"
    assert capsys.readouterr().out == ""


def test_failures_outside_the_guarded_steps_reach_the_page(advisors, monkeypatch, capsys):
    advisors.scores = {"Modern": 5}
    cases = [
        (Deck(OSError("snapshot failed")), None, OSError),
        (Deck({"main": [{"name": "Island"}]}), None, KeyError),          # a named row without a count
        (Deck({"main": MAIN, "side": ["Frostbind"]}), None, AttributeError),  # a row that is not a dictionary
        (Deck({"main": MAIN}), RuntimeError("advisor down"), RuntimeError),
        (Deck({"main": MAIN}), {"available": True, "in": [], "out": []}, KeyError),
    ]
    for deck, plan, error in cases:
        if plan is not None:
            advisors.plan = plan
        with pytest.raises(error):
            guide_for(deck)
    monkeypatch.setattr(kindsorter, "classify_decklist", lambda decklist, format_hint=None: None)
    with pytest.raises(AttributeError):
        guide_for(Deck({"main": MAIN}))
    advisors.plan = PLAN
    monkeypatch.setattr(kindsorter, "classify_decklist", advisors.classify)
    monkeypatch.setitem(sys.modules, "service.benchplan", None)
    with pytest.raises(ImportError):
        guide_for(Deck({"main": MAIN}))
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("opp", [5, ["Gruul Stompy"], b"Gruul Stompy"])
def test_an_opponent_archetype_that_is_not_text_is_refused(advisors, opp):
    with pytest.raises(TypeError, match="opp_archetype"):
        guide_for(Deck(OSError("never read")), opp)


@pytest.mark.parametrize("opp", [False, 0, 0.0, [], {}, (), b""])
def test_a_false_opponent_archetype_of_any_type_is_unknown(advisors, opp):
    assert guide_for(Deck(OSError("never read")), opp) == {"available": False, "reason": "unknown_archetype"}
    assert advisors.classified == [] and advisors.advised == []


class SwitchingRegistry:
    """A registry whose active match changes after every read, as when the
    host's dispatcher switches matches while the page asks."""

    def __init__(self, *decks):
        self.decks = list(decks)
        self.reads = 0

    @property
    def active(self):
        self.reads += 1
        return self.decks[(self.reads - 1) % len(self.decks)]


def test_one_call_works_on_one_match(advisors):
    advisors.scores = {"Modern": 5}
    first, second = Deck({"main": MAIN}), Deck({"main": MAIN})
    registry = SwitchingRegistry(first, second)
    assert Api(routebook=registry).get_sideboard_guide("Gruul Stompy")["available"] is True
    assert registry.reads == 1
    assert first.attached == [{"your_archetype": "Izzet Prowess", "your_format": "Modern"}]
    assert second.attached == []


def test_the_stand_in_host_gives_a_guide_for_a_recognised_deck():
    book = Routebook()
    book.all_matches["m1"] = DeckState(
        "Prowess", main=[{"name": "Sparkwing Courier", "count": 4}, {"name": "Tidewhisper Adept", "count": 4},
                         {"name": "Deepcurrent Study", "count": 3}, {"name": "Island", "count": 20}],
        side=[{"name": "Frostbind", "count": 3}])
    book.set_active("m1")
    bridge = Api(routebook=book)
    result = bridge.get_sideboard_guide("Gruul Stompy")
    assert result["available"] is True and (result["your_archetype"], result["your_format"]) == \
        ("Izzet Prowess", "Modern")
    assert result["guide"]["in"] == [{"name": "Frostbind", "count": 2}]
    assert result["guide"]["out"] == [{"name": "Deepcurrent Study", "count": 2}]
    assert (book.active.your_archetype, book.active.your_format) == ("Izzet Prowess", "Modern")
    assert bridge.get_sideboard_guide("Dimir Faeries") == {
        "available": False, "reason": "no_plan", "your_archetype": "Izzet Prowess", "your_format": "Modern"}
