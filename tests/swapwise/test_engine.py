"""suggest_sideboard: early results, the re-pick, swaps, close calls, dead
cards, notes, and the counts and summaries of the deck's rows."""
import pytest

from conftest import as_json, census

NO_SWAP = "No swap clears the bar — the closest calls are listed so you can judge the margins yourself."
MIDRANGE = "Opponent looks balanced. Marginal swaps only — most of the main is probably right already."
KEYS = ["opponent_archetype", "opponent_summary", "plan", "expect", "swaps", "close_calls", "dead_cards", "notes",
        "opp_label", "expect_side"]


class Table:
    """Builds a deck whose cards score exactly their rating (plain creatures,
    mana value 2, against a midrange profile that showed fliers)."""

    def __init__(self, card_set):
        self.cards = card_set
        self.ratings = {"cards": {}}

    def card(self, name, gih, colors="B", **kw):
        if name not in self.ratings["cards"]:
            self.cards.add(name, colors=colors, **kw)
            self.ratings["cards"][name] = {"gih_wr": gih}
        return self

    def rows(self, *entries):
        return [self.cards.row(name, count) for name, count in entries]


@pytest.fixture
def table(card_set):
    t = Table(card_set)
    t.cards.add("Swamp", creature=False, land=True, colors="")
    return t


PROFILE = census(observed=12, creatures=6, fliers=2)


def suggest(sw, t, main, side, **kw):
    kw.setdefault("census_override", dict(PROFILE))
    return sw.suggest_sideboard(main, side, [], t.ratings, **kw)


def names(entries, side):
    return [(e["out"]["name"], e["in"]["name"]) if side is None else e[side]["name"] for e in entries]


def test_no_copies_in_the_main_deck_gives_none(sw, table):
    table.card("A", 0.5)
    plays = [table.cards.play("A")] * 10
    main = [table.cards.row("A", 0), dict(table.cards.row("A"), count=None), {"name": "A"}]
    assert sw.suggest_sideboard(main, [], plays, None) is None


def test_too_few_plays_gives_early_result_a(sw, table, monkeypatch):
    table.card("A", 0.5)
    main = table.rows(("A", 2))
    got = sw.suggest_sideboard(main, [], [table.cards.play("A")] * 3, None)
    assert as_json(got) == as_json({
        "opponent_archetype": "unknown",
        "opponent_summary": {"cards_observed": 3, "reason": "too few opponent plays to profile"},
        "plan": None, "expect": [], "swaps": [], "close_calls": [], "dead_cards": [],
        "notes": ["Need at least 4 observed opponent plays to suggest swaps."]})
    assert table.cards.calls == [] or all(c[0] in ("local", "name") for c in table.cards.calls)
    monkeypatch.setattr(sw, "MIN_OPP_CARDS", 7)
    got = sw.suggest_sideboard(main, [], [table.cards.play("A")] * 6, None)
    assert got["notes"] == ["Need at least 7 observed opponent plays to suggest swaps."]


def test_a_given_profile_skips_the_play_count(sw, table):
    table.card("A", 0.5)
    profile = dict(PROFILE)
    got = sw.suggest_sideboard(table.rows(("A", 1)), [], [], None, census_override=profile)
    assert got["opponent_summary"] is profile
    assert got["opponent_archetype"] == "midrange"
    assert list(got) == KEYS


def test_an_empty_profile_is_built_from_the_plays(sw, table):
    table.card("A", 0.5)
    got = sw.suggest_sideboard(table.rows(("A", 1)), [], [], None, census_override={})
    assert got["opponent_archetype"] == "unknown"
    assert got["opponent_summary"]["cards_observed"] == 0
    assert got["notes"] == ["Couldn't profile opponent — most observed plays were tokens or cards we don't "
                            "recognize. No swap suggestion."]


def test_tokens_only_give_early_result_b_with_the_whole_profile(sw, table):
    table.card("A", 0.5)
    plays = [{"name": "#1"}, {"name": "#2"}, {"name": ""}, {"name": "#3", "colors": "W"}]
    got = sw.suggest_sideboard(table.rows(("A", 1)), [], plays, None)
    assert list(got) == KEYS[:8]
    assert got["plan"] is None and got["swaps"] == [] and got["expect"] == []
    assert got["opponent_summary"]["unknown_skipped"] == 4
    assert len(got["opponent_summary"]) == 12


def test_rules_text_is_asked_for_once_with_every_name(sw, table):
    table.card("A", 0.5).card("B", 0.5)
    main = table.rows(("A", 1), ("B", 0)) + [{"cat_id": table.cards.id_of("A"), "count": 1}]
    side = table.rows(("B", 2))
    plays = [table.cards.play("A")] * 4 + [{"name": None}]
    sw.suggest_sideboard(main, side, plays, None)
    asked = [c for c in table.cards.calls if c[0] in ("prefetch", "meta")]
    expected = ["A", "", "B", "A", "A", "A", "A", ""]
    assert asked == [("prefetch", expected), ("meta", expected)]


def test_an_empty_sideboard_gives_no_swaps_but_dead_cards(sw, table):
    table.cards.add("Shatter", creature=False, text="destroy target artifact.", type_line="instant")
    table.card("A", 0.5)
    got = suggest(sw, table, table.rows(("A", 2), ("Shatter", 1), ("Swamp", 17)), [])
    assert got["swaps"] == [] and got["close_calls"] == []
    assert got["notes"] == [MIDRANGE, "They showed 2 flier(s).", NO_SWAP]
    assert [(d["card"]["name"], d["reason"]) for d in got["dead_cards"]] == [
        ("Shatter", "dead card: no artifacts/enchantments seen")]
    assert list(got["dead_cards"][0]) == ["card", "reason"]


def test_only_castable_sideboard_cards_are_offered(sw, table):
    table.card("Weak", 0.40).card("Red Bomb", 0.70, colors="R").card("Relic", 0.55, colors="")
    table.card("Black Land", 0.0, colors="B", land=True, creature=False)
    table.card("Green Land", 0.0, colors="G", land=True, creature=False)
    main = table.rows(("Weak", 1), ("Green Land", 1))  # lands add no colors
    got = suggest(sw, table, main, table.rows(("Red Bomb", 1), ("Relic", 1)))
    assert names(got["swaps"], None) == [("Weak", "Relic")]


def test_a_land_only_main_deck_still_profiles(sw, table):
    got = suggest(sw, table, table.rows(("Swamp", 17)), [])
    assert got["opponent_archetype"] == "midrange"
    assert (got["swaps"], got["close_calls"], got["dead_cards"]) == ([], [], [])


@pytest.mark.parametrize("main_gih, side_gih, min_close, swaps, close_calls", [
    (0.5, 0.5, 0.02, 0, 0),    # a tie keeps the main card
    (0.3, 0.36, 0.06, 0, 0),   # a gain of exactly the close bar is not listed
    (0.5, 0.53, 0.02, 0, 1),
    (0.3, 0.36, 0.02, 0, 1),   # a gain of exactly the swap bar is only a close call
    (0.5, 0.57, 0.02, 1, 0),
])
def test_the_bars(sw, table, monkeypatch, main_gih, side_gih, min_close, swaps, close_calls):
    monkeypatch.setattr(sw, "MIN_CLOSE_DELTA", min_close)
    table.card("Main", main_gih).card("Side", side_gih)
    got = suggest(sw, table, table.rows(("Main", 1)), table.rows(("Side", 1)))
    assert (len(got["swaps"]), len(got["close_calls"])) == (swaps, close_calls)


def test_bars_and_caps_are_read_from_the_module(sw, table, monkeypatch):
    table.card("Main", 0.5).card("Other", 0.5).card("Side", 0.56).card("Side2", 0.57)
    main, side = table.rows(("Main", 1), ("Other", 1)), table.rows(("Side", 1), ("Side2", 1))
    monkeypatch.setattr(sw, "MIN_SCORE_DELTA", 0.05)
    assert len(suggest(sw, table, main, side)["swaps"]) == 2
    monkeypatch.setattr(sw, "MAX_SWAPS", 1)
    got = suggest(sw, table, main, side)
    assert (len(got["swaps"]), len(got["close_calls"])) == (1, 1)
    assert got["notes"][-1] == "The full reconfiguration is 2 changes — the 1 biggest are shown."
    monkeypatch.setattr(sw, "MIN_CLOSE_DELTA", 0.065)
    got = suggest(sw, table, main, side)
    assert (len(got["swaps"]), len(got["close_calls"])) == (1, 0)


def test_seven_strong_pairs_make_five_swaps_and_two_close_calls(sw, table):
    main, side = [], []
    for i in range(7):
        table.card(f"Weak{i}", 0.40 + 0.01 * i).card(f"Strong{i}", 0.70 - 0.01 * i)
        main.append(table.cards.row(f"Weak{i}"))
        side.append(table.cards.row(f"Strong{i}"))
    table.card("Keeper", 0.9)
    main.append(table.cards.row("Keeper", 2))
    got = suggest(sw, table, main, side)
    pairs = [(f"Weak{i}", f"Strong{i}") for i in range(7)]
    assert names(got["swaps"], None) == pairs[:5]
    assert names(got["close_calls"], None) == pairs[5:]
    assert [s["delta"] for s in got["swaps"]] == [0.3, 0.28, 0.26, 0.24, 0.22]
    assert got["swaps"][0]["reason"] == "better matchup per WR data"
    assert list(got["swaps"][0]) == ["out", "in", "delta", "reason"]
    assert got["notes"][-1] == "The full reconfiguration is 7 changes — the 5 biggest are shown."


def test_extra_copies_of_a_main_card_come_with_their_sideboard_row(sw, table):
    table.card("Bolt", 0.7).card("Weak", 0.4)
    main = [table.cards.row("Bolt", 1, mana_cost="{R}"), table.cards.row("Weak", 2, mana_cost="{B}")]
    side = [table.cards.row("Bolt", 2, cost="{R} side")]
    got = suggest(sw, table, main, side)
    assert len(got["swaps"]) == 2
    for swap in got["swaps"]:
        assert (swap["in"]["name"], swap["in"]["count"], swap["in"]["cost"]) == ("Bolt", 2, "{R} side")
        assert (swap["out"]["name"], swap["out"]["count"], swap["out"]["cost"]) == ("Weak", 2, "{B}")


def test_a_card_going_out_is_shown_by_its_main_deck_row(sw, table):
    # Weak is in both lists; its sideboard copy must not stand for the main copy that leaves.
    table.cards.add("Shatter", creature=False, text="destroy target artifact.", type_line="instant")
    table.ratings["cards"]["Shatter"] = {"gih_wr": 0.55}
    table.card("Bolt", 0.7).card("Filler", 0.8)
    main = [table.cards.row("Shatter", 1, mana_cost="{main}"), table.cards.row("Filler", 3)]
    side = [table.cards.row("Bolt", 1), table.cards.row("Shatter", 3, mana_cost="{side}")]
    got = suggest(sw, table, main, side)
    assert [(s["out"]["name"], s["out"]["count"], s["out"]["cost"]) for s in got["swaps"]] == [
        ("Shatter", 1, "{main}")]
    got = suggest(sw, table, main, side[1:])
    assert [(d["card"]["count"], d["card"]["cost"]) for d in got["dead_cards"]] == [(1, "{main}")]


def test_a_close_call_out_is_shown_by_its_main_deck_row(sw, table):
    table.card("Filler", 0.8).card("Weak", 0.5).card("Better", 0.54)
    main = [table.cards.row("Filler", 1), table.cards.row("Weak", 1, mana_cost="{main}")]
    side = [table.cards.row("Weak", 2, mana_cost="{side}"), table.cards.row("Better", 1)]
    got = suggest(sw, table, main, side)
    assert got["swaps"] == []
    assert [(c["out"]["name"], c["out"]["count"], c["out"]["cost"], c["in"]["name"], c["delta"])
            for c in got["close_calls"]] == [("Weak", 1, "{main}", "Better", 0.04)]


def test_dead_cards_skip_swapped_cards_keep_close_calls_and_stop_at_three(sw, table):
    for name in ("Swapped", "Close", "D1", "D2", "D3"):
        table.cards.add(name, creature=False, text="destroy target artifact.", type_line="instant")
    table.ratings["cards"].update({"Swapped": {"gih_wr": 0.4}, "Close": {"gih_wr": 0.55},
                                   "D1": {"gih_wr": 0.9}, "D2": {"gih_wr": 0.9}, "D3": {"gih_wr": 0.9}})
    table.card("Big", 0.5).card("Small", 0.48)
    main = table.rows(("Swapped", 1), ("Close", 1), ("D1", 1), ("D2", 1), ("D3", 1))
    got = suggest(sw, table, main, table.rows(("Big", 1), ("Small", 1)))
    assert names(got["swaps"], None) == [("Swapped", "Big")]
    assert names(got["close_calls"], None) == [("Close", "Small")]
    assert [d["card"]["name"] for d in got["dead_cards"]] == ["Close", "D1", "D2"]


def test_label_note_comes_first_and_replaces_the_sample_size_note(sw, table):
    table.card("A", 0.5)
    label = "Mono-Red Aggro (71%)"
    got = suggest(sw, table, table.rows(("A", 1)), [], census_override=census(observed=5, creatures=3),
                  opp_label=label, expect_side=None)
    assert got["notes"][0] == ("Opponent identified as Mono-Red Aggro (71%) from the cards they've cast — the "
                               "profile below is that archetype's typical list.")
    assert not any(n.startswith("Profile built") for n in got["notes"])
    assert got["opp_label"] == label and got["expect_side"] == []


def test_small_samples_are_flagged_after_the_profile_notes(sw, table):
    table.card("A", 0.5)
    side = [{"name": "Shatterclap", "count": 2}]
    got = suggest(sw, table, table.rows(("A", 1)), [], census_override=census(observed=5, creatures=3),
                  expect_side=side)
    assert got["notes"] == [MIDRANGE, NO_SWAP, "Profile built from only 5 observed cards — treat it as "
                                               "directional, not proven."]
    assert got["expect_side"] is side


def test_archetype_weighting_note_and_base(sw, table):
    table.card("Main", 0.5).card("Side", 0.5)
    mine = {"archetype": "Rakdos Sacrifice", "cards": {"Side": {"gih_wr": 0.6}, "Main": {"gih_wr": None}}}
    got = suggest(sw, table, table.rows(("Main", 1)), table.rows(("Side", 1)), my_arch_ratings=mine)
    assert got["notes"][-1] == "Card values weighted by Rakdos Sacrifice archetype data for this set."
    assert [s["delta"] for s in got["swaps"]] == [0.1]
    got = suggest(sw, table, table.rows(("Main", 1)), [], my_arch_ratings={"archetype": "X", "cards": {}})
    assert not any(n.startswith("Card values") for n in got["notes"])


def test_counts_given_as_text_are_read_as_numbers(sw, table):
    table.card("Bolt", 0.7).card("Weak", 0.4).card("Gone", 0.9)
    main = [table.cards.row("Weak", "2"), table.cards.row("Gone", "0")]
    got = suggest(sw, table, main, [table.cards.row("Bolt", " 3 ")])
    assert names(got["swaps"], "in") == ["Bolt", "Bolt"]
    assert got["swaps"][0]["in"]["count"] == " 3 "  # the summary keeps the row's own value
    assert not any(d["card"]["name"] == "Gone" for d in got["dead_cards"])
    with pytest.raises(ValueError):
        suggest(sw, table, [table.cards.row("Weak", "two")], [])


@pytest.mark.parametrize("args, kwargs, param", [
    (((), [], [], None), {}, "deck_main"),
    (([], None, [], None), {}, "deck_side"),
    (([], [], {}, None), {}, "opp_played_cards"),
    (([], [], [], []), {}, "ratings"),
    (([], [], [], None), {"my_arch_ratings": []}, "my_arch_ratings"),
    (([], [], [], None), {"opp_arch_ratings": "WU"}, "opp_arch_ratings"),
    (([], [], [], None), {"census_override": []}, "census_override"),
    (([], [], [], None), {"opp_label": None}, "opp_label"),
    (([], [], [], None), {"expect_side": ()}, "expect_side"),
])
def test_arguments_of_the_wrong_type_are_refused_before_any_work(sw, card_set, args, kwargs, param):
    with pytest.raises(TypeError, match=param):
        sw.suggest_sideboard(*args, **kwargs)
    assert card_set.calls == []


def test_a_profile_without_a_key_the_score_reads_fails(sw, table):
    table.card("A", 0.5)
    profile = dict(PROFILE)
    del profile["creatures"]
    with pytest.raises(KeyError, match="creatures"):
        suggest(sw, table, table.rows(("A", 1)), [], census_override=profile)
    profile = dict(PROFILE)
    del profile["bombs"]  # no creature removal in the deck: never read
    assert suggest(sw, table, table.rows(("A", 1)), [], census_override=profile)["opponent_archetype"] == "midrange"


def test_all_parameters_by_keyword(sw, table):
    table.card("A", 0.5)
    got = sw.suggest_sideboard(deck_main=table.rows(("A", 1)), deck_side=[], opp_played_cards=[], ratings=None,
                               my_arch_ratings=None, opp_arch_ratings={"cards": {"Z": {"gih_wr": 0.6}}},
                               census_override=dict(PROFILE), opp_label="", expect_side=None)
    assert got["expect"] == [{"name": "Z", "gih_wr": 0.6, "rarity": ""}]


def test_a_fractional_count_below_one_takes_no_part(sw, table):
    table.cards.add("Shatter", creature=False, text="destroy target artifact.", type_line="instant")
    table.card("A", 0.5).card("Side", 0.9)
    main = table.rows(("A", 1)) + [table.cards.row("Shatter", 0.5)]
    got = suggest(sw, table, main, [table.cards.row("Side", 0.5)])
    assert (got["swaps"], got["close_calls"], got["dead_cards"]) == ([], [], [])


def test_a_rating_that_is_not_a_number_is_never_offered(sw, table):
    table.card("Main", 0.5).card("Odd", float("nan")).card("Good", 0.7)
    got = suggest(sw, table, table.rows(("Main", 2)), table.rows(("Odd", 2), ("Good", 1)))
    assert names(got["swaps"], None) == [("Main", "Good")]
    assert got["close_calls"] == []


def test_a_profile_from_an_archetype_index_is_passed_on_whole(sw, table):
    table.card("A", 0.5)
    profile = dict(census(observed=30, creatures=20, avg_cmc=2.4, creature_ratio=0.67), from_meta_list=True)
    got = sw.suggest_sideboard(table.rows(("A", 1)), [], [], None, census_override=profile,
                               opp_label="Boros Aggro (64%)", expect_side=[{"name": "X"}])
    assert got["opponent_summary"] is profile
    assert got["opponent_archetype"] == "aggro"
    assert got["expect"] == []
