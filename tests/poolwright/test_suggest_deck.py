"""suggest_deck and format_deck_text: the result's shape, the pool limits,
the values kept as stored, argument checks, and the text layout."""
import subprocess
import sys

import pytest

from service import _demo_data, poolwright

from conftest import record

KEYS = ["colors", "main", "lands", "side", "main_count", "lands_count", "side_count", "score", "curve",
        "creature_count", "interaction_count", "notes", "archetype_aware", "splash"]
ROW_KEYS = ["cid", "name", "count", "wr", "stars", "rarity", "colors", "mana_cost", "cmc", "is_creature",
            "is_land"]


def white_pool(index, n, **overrides):
    """n white creatures over mana values 1 to 6, ids in order."""
    return [index.add(record(f"White {i}", cmc=1 + i % 6, **overrides)) for i in range(n)]


def test_demo_draft_gives_a_full_deck():
    pairs = dict(_demo_data.pair_ratings())
    deck = poolwright.suggest_deck(_demo_data.picks(), _demo_data.ratings(), pairs)
    assert list(deck) == KEYS
    assert all(list(row) == ROW_KEYS for row in deck["main"] + deck["side"])
    assert deck["main_count"] == 23 and deck["lands_count"] == 17
    assert deck["archetype_aware"] is True
    assert list(deck["curve"]) == [1, 2, 3, 4, 5, 6]
    assert deck["main_count"] == sum(r["count"] for r in deck["main"])


@pytest.mark.parametrize("lands, expected_none", [(6, True), (5, False)])
def test_twenty_resolved_cards_are_enough(index, lands, expected_none):
    picks = white_pool(index, 25 - lands)
    picks += [index.add(record("Plains", cmc=0, colors="", creature=False, land=True)) for _ in range(lands)]
    deck = poolwright.suggest_deck(picks, None)
    assert (deck is None) is expected_none
    assert len(index.calls) == 25  # one card-index lookup per pick


def test_unknown_ids_and_land_creatures_do_not_count(index):
    picks = white_pool(index, 19)
    picks += [99999, index.add(record("", cmc=2)), index.add(record("Dryad", land=True, creature=True))]
    assert poolwright.suggest_deck(picks, {"cards": {}}) is None


def test_unrated_cards_keep_wr_zero_and_cmc_none_as_stored(index):
    picks = white_pool(index, 21)
    picks.append(index.add(record("Odd", cmc=None)))
    deck = poolwright.suggest_deck(picks, {"cards": {}})
    rows = deck["main"] + deck["side"]
    assert all(type(r["wr"]) is int and r["wr"] == 0 for r in rows)
    assert all(r["stars"] is None and r["rarity"] is None for r in rows)
    odd = next(r for r in rows if r["name"] == "Odd")
    assert odd["cmc"] is None


def test_ratings_and_pair_tables_are_optional(index):
    picks = white_pool(index, 22)
    for ratings in (None, {}, {"cards": None}, {"set": "X"}):
        assert poolwright.suggest_deck(picks, ratings)["archetype_aware"] is False
    assert poolwright.suggest_deck(picks, None, {})["archetype_aware"] is False
    deck = poolwright.suggest_deck(picks, None, archetype_ratings={"WU": {"cards": {}}})
    assert deck["archetype_aware"] is True


def test_copies_in_the_main_deck_leave_the_sideboard(index):
    picks = white_pool(index, 24, )
    big = index.add(record("Big", cmc=6))
    picks += [big, big, big]
    ratings = {"cards": {"Big": {"gih_wr": 0.7}}}
    deck = poolwright.suggest_deck(picks, ratings)
    big_row = next(r for r in deck["main"] if r["name"] == "Big")
    assert big_row["count"] == 2
    assert all(r["name"] != "Big" for r in deck["side"])
    assert deck["main_count"] + deck["side_count"] < len(picks)


def test_numeric_text_picks_resolve(index):
    picks = [str(cid) for cid in white_pool(index, 20)]
    deck = poolwright.suggest_deck(picks, None)
    assert deck["main_count"] == 20
    assert all(type(r["cid"]) is int for r in deck["main"])
    with pytest.raises(ValueError):
        poolwright.suggest_deck(picks + ["twelve"], None)


def test_lookup_local_is_read_at_each_call(index, monkeypatch):
    picks = white_pool(index, 20)
    monkeypatch.setattr(poolwright, "lookup_local", lambda cid: None)
    assert poolwright.suggest_deck(picks, None) is None


def test_constants_are_read_at_each_call(index, monkeypatch):
    picks = white_pool(index, 22)
    monkeypatch.setattr(poolwright, "LANDS_TOTAL", 16)
    assert poolwright.suggest_deck(picks, None)["lands"] == {"Plains": 16}
    monkeypatch.setattr(poolwright, "_MIN_POOL_FOR_COMBO", 30)
    assert poolwright.suggest_deck(picks, None) is None


def test_colourless_mana_costs_still_get_seventeen_lands(index):
    # No coloured symbol at all (or no cost): the colours share the basics.
    picks = [index.add(record(f"W {i}", cmc=2, colors="W", mana_cost="{2}")) for i in range(12)]
    picks += [index.add(record(f"U {i}", cmc=3, colors="U", mana_cost=None)) for i in range(12)]
    for cid in picks[12:]:
        index.records[cid]["mana_cost"] = None
    deck = poolwright.suggest_deck(picks, None)
    assert deck["colors"] == "WU"
    assert deck["lands"] == {"Plains": 9, "Island": 8}
    assert deck["lands_count"] == 17


def test_splash_is_reported_with_its_cards(index):
    # White and black make the deck; blue alone has too few cards for a pair.
    picks = [index.add(record(f"White {i}", cmc=1 + i % 6, mana_cost="{W}")) for i in range(12)]
    picks += [index.add(record(f"Black {i}", cmc=1 + i % 6, colors="B", mana_cost="{B}")) for i in range(12)]
    picks.append(index.add(record("Blue Bomb", cmc=3, colors="U", mana_cost="{2}{U}")))
    ratings = {"cards": {f"{c} {i}": {"gih_wr": 0.5 + 0.001 * i} for c in ("White", "Black") for i in range(12)}}
    ratings["cards"]["Blue Bomb"] = {"gih_wr": 0.65}
    deck = poolwright.suggest_deck(picks, ratings)
    assert deck["colors"] == "WUB"
    assert deck["splash"] == {"color": "U", "cards": [{"name": "Blue Bomb", "wr": 0.65}]}
    assert list(deck["lands"]) == ["Plains", "Swamp", "Island"]
    assert deck["lands"]["Island"] == 2 and deck["lands_count"] == 17
    assert any(r["name"] == "Blue Bomb" for r in deck["main"])
    without = poolwright.suggest_deck(picks[:24], ratings)
    assert without["splash"] is None and without["colors"] == "WB"
    assert without["lands"] == {"Plains": 9, "Swamp": 8}


@pytest.mark.parametrize("args, kwargs, named", [
    ((("1", "2"), None), {}, "picks"),
    ((type("Picks", (list,), {})(), None), {}, "picks"),
    (([], []), {}, "ratings"),
    (([], type("Table", (dict,), {})()), {}, "ratings"),
    (([], None, []), {}, "archetype_ratings"),
    (([], {"cards": ["Bear"]}), {}, "ratings_cards"),
])
def test_wrong_argument_types_name_the_argument(args, kwargs, named):
    with pytest.raises(TypeError, match=named):
        poolwright.suggest_deck(*args, **kwargs)


def test_arguments_by_name(index):
    picks = white_pool(index, 20)
    deck = poolwright.suggest_deck(picks=picks, ratings=None, archetype_ratings=None)
    assert deck["colors"] == "W"


def test_text_layout():
    suggestion = {"main": [{"name": "b", "count": 2}, {"name": "A", "count": 1}],
                  "lands": {"Plains": 9, "Island": 8}, "side": [{"name": "c", "count": 1}]}
    assert poolwright.format_deck_text(suggestion) == "1 A\n2 b\n9 Plains\n8 Island\n\nSideboard\n1 c"
    for side in ([], None):
        assert poolwright.format_deck_text({**suggestion, "side": side}) == "1 A\n2 b\n9 Plains\n8 Island"
    no_side = {k: v for k, v in suggestion.items() if k != "side"}
    assert poolwright.format_deck_text(no_side).endswith("8 Island")
    assert poolwright.format_deck_text({}) == ""


def test_text_errors():
    for bad in (None, [], type("S", (dict,), {})()):
        with pytest.raises(TypeError, match="suggestion"):
            poolwright.format_deck_text(bad)
    with pytest.raises(KeyError):
        poolwright.format_deck_text({"main": []})
    with pytest.raises(AttributeError):
        poolwright.format_deck_text({"main": [], "lands": None})
    with pytest.raises(KeyError):
        poolwright.format_deck_text({"main": [{"count": 1}], "lands": {}})


def test_text_of_a_suggestion_round_trips_its_counts():
    deck = poolwright.suggest_deck(_demo_data.picks(), _demo_data.ratings())
    text = poolwright.format_deck_text(deck)
    main, _, side = text.partition("\n\nSideboard\n")
    assert sum(int(line.split(" ", 1)[0]) for line in main.split("\n")) == 40
    assert sum(int(line.split(" ", 1)[0]) for line in side.split("\n")) == deck["side_count"]


def test_module_load_fails_without_the_card_index():
    code = (
        "import sys\n"
        "sys.modules['service.quillbook'] = None\n"
        "try:\n"
        "    import service.poolwright\n"
        "except ImportError:\n"
        "    print('refused')\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert out.stdout.strip() == "refused"


@pytest.mark.parametrize("bad", [float("nan"), float("inf"), float("-inf")])
def test_a_win_rate_that_is_not_a_number_counts_as_no_rating(index, bad):
    picks = white_pool(index, 30)
    rated = {f"White {i}": {"gih_wr": 0.5 + i / 1000} for i in range(30)}
    unrated = {name: row for name, row in rated.items() if name != "White 3"}
    # Set-wide ratings: as if the card had no rating at all.
    want = poolwright.suggest_deck(picks, {"cards": unrated})
    got = poolwright.suggest_deck(picks, {"cards": dict(rated, **{"White 3": {"gih_wr": bad}})})
    assert got == want and got["main_count"] == 23
    # A pair's table: the set-wide rate plays on, as for a pair row without a rate.
    pairs = {"W": {"cards": {"White 3": {"gih_wr": bad, "n_games": 500}}}}
    got = poolwright.suggest_deck(picks, {"cards": rated}, pairs)
    want = poolwright.suggest_deck(picks, {"cards": rated}, {"W": {"cards": {"White 3": {"n_games": 500}}}})
    assert got == want and got["main_count"] == 23
