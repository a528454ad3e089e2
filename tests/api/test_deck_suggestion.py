"""The suggested limited deck: the draft's picks and ratings, completed from
the ratings provider with the set's color-pair tables, built by the deck
builder and returned with its paste-ready text."""
import pytest

from advice_fakes import Provider, SwitchingRegistry, deck_state, table, use_provider
from service import _demo_data, poolwright, winlore
from service.api import Api
from service.routebook import Routebook

BUILT = {"colors": "BR", "main": [], "lands": [], "side": [], "main_count": 23}


@pytest.fixture
def builder(monkeypatch):
    """The deck builder, recording what it is given; it answers `builder.answer`."""
    class Builder:
        answer = BUILT
        calls = []
        texts = []

    def suggest_deck(*args):
        Builder.calls.append(args)
        return Builder.answer

    def format_deck_text(suggestion):
        Builder.texts.append(suggestion)
        return "23 cards"

    monkeypatch.setattr(poolwright, "suggest_deck", suggest_deck)
    monkeypatch.setattr(poolwright, "format_deck_text", format_deck_text)
    return Builder


@pytest.mark.parametrize("make_api", [
    lambda: Api(),
    lambda: Api(routebook=Routebook()),  # a registry with no active match
    lambda: Api(deck_state=deck_state(picks=[], ratings={"cards": {}}, set_code="VLS")),
    lambda: Api(deck_state=deck_state(picks=iter(()), set_code="VLS")),
], ids=["no deck state", "no active match", "no picks", "picks run dry"])
def test_no_suggestion_without_picks_and_nobody_is_asked(make_api, builder, monkeypatch):
    handed = use_provider(monkeypatch, Provider())
    assert make_api().get_deck_suggestion() is None
    assert handed == [] and builder.calls == []


def test_the_demo_draft_gives_a_deck_with_its_text_from_the_stand_in_ratings():
    picks = _demo_data.picks()
    api = Api(deck_state=deck_state(picks=tuple(picks), set_code="VLS"))
    deck = api.get_deck_suggestion()
    text = deck.pop("text")
    assert list(deck) == ["colors", "main", "lands", "side", "main_count", "lands_count", "side_count", "score",
                          "curve", "creature_count", "interaction_count", "notes", "archetype_aware", "splash"]
    assert deck["main_count"] + deck["lands_count"] == 40 and deck["archetype_aware"] is True
    assert text == poolwright.format_deck_text(deck)


def test_present_ratings_pass_unchanged_and_every_pair_is_asked_in_order(builder, monkeypatch):
    ratings = {"cards": {"Searing Bolt": {"gih_wr": 0.6}}}
    provider = Provider(pairs={"WU": table("WU"), "BR": table("BR"), "WG": table("WG")})
    handed = use_provider(monkeypatch, provider)
    monkeypatch.setattr(winlore, "ARCHETYPES", ["WU", "UB", "BR", "GW"])
    deck = Api(deck_state=deck_state(picks=(7, 3, 7), ratings=ratings, set_code="VLS")).get_deck_suggestion()

    assert provider.requests == [("VLS", "WU"), ("VLS", "UB"), ("VLS", "BR"), ("VLS", "WG")]
    assert len(handed) == 1  # only for the tables: the ratings were there
    (picks, passed_ratings, tables), = builder.calls
    assert picks == [7, 3, 7] and type(picks) is list
    assert passed_ratings is ratings
    assert list(tables.items()) == [("WU", table("WU")), ("BR", table("BR")), ("WG", table("WG"))]
    assert deck == {**BUILT, "text": "23 cards"} and list(deck)[-1] == "text"
    assert builder.texts == [BUILT] and "text" not in BUILT  # the builder's own dictionary stays as it was


@pytest.mark.parametrize("ratings", [None, {}])
def test_missing_ratings_come_from_the_provider_whatever_it_answers(ratings, builder, monkeypatch):
    for answer in ({"cards": {"Searing Bolt": {}}}, None, {}):
        provider = Provider(ratings=answer)
        use_provider(monkeypatch, provider)
        Api(deck_state=deck_state(picks=[1], ratings=ratings, set_code="VLS")).get_deck_suggestion()
        assert provider.requests[0] == ("set", "VLS")
        assert builder.calls[-1][1] is answer


@pytest.mark.parametrize("ratings", [None, {}])
def test_without_a_set_code_the_builder_gets_the_false_ratings_and_no_tables(ratings, builder, monkeypatch):
    handed = use_provider(monkeypatch, Provider())
    Api(deck_state=deck_state(picks=[1, 2], ratings=ratings, set_code="")).get_deck_suggestion()
    assert handed == []
    (_, passed_ratings, tables), = builder.calls
    assert passed_ratings is ratings and tables == {} and type(tables) is dict


@pytest.mark.parametrize("spelled,asked,kept", [
    (["WU", "UB", "BR", "RG", "GW", "WB", "UR", "BG", "RW", "GU"],
     ["WU", "UB", "BR", "RG", "WG", "WB", "UR", "BG", "WR", "UG"],
     ["WU", "UB", "BR", "RG", "WG", "WB", "UR", "BG", "WR", "UG"]),
    (["UW", "GW", "WG"], ["WU", "WG", "WG"], ["WU", "WG"]),  # one request per entry, one table per pair
    (["gw", "G/W", ""], ["gw", "G/W", ""], []),               # not color letters: asked as written
], ids=["guild order", "repeats", "not colors"])
def test_pairs_of_the_archetype_list_are_asked_and_kept_in_wubrg_order(spelled, asked, kept, builder, monkeypatch):
    provider = Provider(pairs={pair: table(pair) for pair in _demo_data.pair_ratings()})
    use_provider(monkeypatch, provider)
    monkeypatch.setattr(winlore, "ARCHETYPES", spelled)
    Api(deck_state=deck_state(picks=[1], ratings={"cards": {}}, set_code="VLS")).get_deck_suggestion()
    assert provider.requests == [("VLS", pair) for pair in asked]
    assert list(builder.calls[0][2]) == kept


def test_the_stand_in_list_reaches_all_ten_tables_of_the_stand_in_provider(builder):
    Api(deck_state=deck_state(picks=[1], set_code="VLS")).get_deck_suggestion()
    tables = builder.calls[0][2]
    assert sorted(tables) == sorted(_demo_data.pair_ratings())
    assert tables["WG"]["archetype"] == "Selesnya Go-wide"


@pytest.mark.parametrize("answer", [None, {}])
def test_no_deck_from_the_builder_gives_none_without_text(answer, builder, monkeypatch):
    use_provider(monkeypatch, Provider())
    builder.answer = answer
    assert Api(deck_state=deck_state(picks=[1], set_code="VLS")).get_deck_suggestion() is None
    assert builder.calls and builder.texts == []


def test_a_failing_provider_fails_the_call_without_a_line(builder, monkeypatch, capsys):
    use_provider(monkeypatch, Provider(failing={"UB"}))
    with pytest.raises(RuntimeError, match="no table for UB"):
        Api(deck_state=deck_state(picks=[1], ratings={"cards": {}}, set_code="VLS")).get_deck_suggestion()
    assert builder.calls == [] and capsys.readouterr().out == ""


def test_the_deck_state_is_read_once_per_call(builder, monkeypatch):
    use_provider(monkeypatch, Provider())
    api = Api(routebook=SwitchingRegistry(deck_state(picks=[5, 6], ratings={"cards": {}}, set_code="VLS")))
    assert api.get_deck_suggestion() == {**BUILT, "text": "23 cards"}
    assert builder.calls[0][0] == [5, 6]
