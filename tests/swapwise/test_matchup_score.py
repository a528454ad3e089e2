"""A card's score against the profiled opponent (the terms themselves are
covered by the core's own tests and the model comparison)."""
import pytest

from conftest import census


@pytest.fixture
def cards(card_set):
    card_set.add("Bear", cmc=2)
    card_set.add("Kill", creature=False, text="destroy target creature.", type_line="instant")
    card_set.add("Shatter", creature=False, text="destroy target artifact.", type_line="instant")
    card_set.add("Glider", cmc=3, keywords=["flying"], text="flying")
    return card_set


def score(sw, cards, name, c, *args, **kwargs):
    return sw._matchup_score(cards.row(name), "midrange", c, {"Bear": {"gih_wr": 0.61}, "Kill": {"gih_wr": 0}},
                             cards.meta, *args, **kwargs)


def test_base_comes_from_the_engine_else_the_rating_else_one_half(sw, cards):
    assert score(sw, cards, "Bear", census()) == (0.61, [])
    assert score(sw, cards, "Bear", census(), 0.55) == (0.55, [])
    assert score(sw, cards, "Bear", census(), base_wr=0) == (0.0, [])
    assert score(sw, cards, "Glider", census(fliers=1)) == (0.5, [])  # unrated
    s, why = score(sw, cards, "Kill", census(creatures=2, observed=12))  # rated 0 counts as unrated
    assert (s, why) == (0.5 - 0.10, ["dead card: only 2 creature(s) seen"])
    assert type(score(sw, cards, "Bear", census(), base_wr=1)[0]) is float


def test_role_is_the_last_argument(sw, cards):
    s, _ = sw._matchup_score(cards.row("Kill"), "aggro", census(creatures=3), {}, cards.meta, None, "defense")
    assert s == 0.5 + 0.07 + 0.03 + 0.03


def test_census_numbers_print_as_given(sw, cards):
    _, why = score(sw, cards, "Kill", census(creatures=2, observed=5))
    assert why == ["few targets so far (2 creature(s) in 5 cards)"]
    c = census(creatures=2)
    del c["cards_observed"]  # observed falls back to 0
    assert score(sw, cards, "Kill", c)[1] == ["few targets so far (2 creature(s) in 0 cards)"]


@pytest.mark.parametrize("card, missing, raises", [
    ("Bear", "creatures", True),
    ("Bear", "artifacts", True),
    ("Bear", "enchantments", True),
    ("Bear", "bombs", False),         # read only for creature removal
    ("Kill", "bombs", True),
    ("Kill", "creature_ratio", True),  # 6 creatures, not aggro: the ratio decides
    ("Shatter", "equipment", False),   # no targets: never read
    ("Glider", "fliers", True),
    ("Glider", "equipment", False),
])
def test_a_census_key_is_required_only_where_read(sw, cards, card, missing, raises):
    c = census()
    del c[missing]
    if raises:
        with pytest.raises(KeyError, match=missing):
            score(sw, cards, card, c)
    else:
        score(sw, cards, card, c)


def test_cards_observed_is_required_for_the_flier_term_only_when_no_fliers(sw, cards):
    c = census(fliers=0)
    del c["cards_observed"]
    with pytest.raises(KeyError, match="cards_observed"):
        score(sw, cards, "Glider", c)
    c["fliers"] = 2
    assert score(sw, cards, "Glider", c) == (0.5, [])
