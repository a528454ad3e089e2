"""The step functions with their worked examples: pick pool, deck rows,
interaction floor, re-rating, main-deck build, score, colour choice, splash,
mana base. Rows of a result are the caller's own rows or re-rated copies."""
import gc

import pytest

from service import poolwright as pw

from conftest import record


def card(name, wr=0.55, cmc=2, colors="W", creature=True, iwd=0, cid=None, mana_cost=None, stars=None):
    """A PoolCard row."""
    rec = record(name, cmc=cmc, colors=colors, creature=creature, mana_cost=mana_cost)
    return {"cid": cid if cid is not None else abs(hash(name)) % 10**6, "name": name, "info": rec, "wr": wr,
            "iwd": iwd, "stars": stars, "rarity": None, "colors": colors, "cmc": cmc,
            "mana_cost": rec["mana_cost"]}


# --- pick pool ---------------------------------------------------------------

def test_resolve_picks_builds_pool_cards(index):
    bear = index.add(record("Bear", cmc=2))
    no_cmc = record("Wisp", colors="wu")
    del no_cmc["cmc"]
    wisp = index.add(no_cmc)
    odd = index.add(record("Odd", cmc=None))
    dropped = [999, index.add(record("")), index.add(record("Plains", land=True)),
               index.add(record("Dryad", land=True, creature=True))]
    ratings = {"Bear": {"gih_wr": 0.6, "iwd": 0.02, "stars": 4.5, "rarity": "common"}, "Wisp": None}
    rows = pw._resolve_picks([bear, str(bear), wisp, odd, *dropped, 2.9 and bear], ratings)
    assert [r["name"] for r in rows] == ["Bear", "Bear", "Wisp", "Odd", "Bear"]
    assert list(rows[0]) == ["cid", "name", "info", "wr", "iwd", "stars", "rarity", "colors", "cmc", "mana_cost"]
    assert rows[0] == rows[1] == rows[4] and rows[0] is not rows[1]
    assert rows[0]["info"] is index.records[bear]
    assert (rows[0]["wr"], rows[0]["iwd"], rows[0]["stars"], rows[0]["rarity"]) == (0.6, 0.02, 4.5, "common")
    wisp_row = rows[2]
    assert (wisp_row["wr"], wisp_row["iwd"], wisp_row["stars"], wisp_row["rarity"]) == (0, 0, None, None)
    assert type(wisp_row["wr"]) is int
    assert (wisp_row["colors"], wisp_row["cmc"]) == ("WU", 0)
    assert rows[3]["cmc"] is None


def test_resolve_picks_argument_types():
    with pytest.raises(TypeError, match="picks"):
        pw._resolve_picks((1,), {})
    with pytest.raises(TypeError, match="ratings_cards"):
        pw._resolve_picks([], None)


# --- deck rows ---------------------------------------------------------------

def test_aggregate_orders_creatures_spells_and_lands():
    land = card("Swamp", creature=False, colors="")
    land["info"]["is_land"] = True
    picks = [card("Good Spell", creature=False, stars=3.0), card("Three", cmc=3), land,
             card("Great Spell", creature=False, stars=4.0, wr=0.4), card("One", cmc=1),
             card("Two Low", wr=0.55), card("Two High", wr=0.60), land]
    rows = pw._aggregate_by_name(picks)
    assert [(r["name"], r["count"]) for r in rows] == [
        ("One", 1), ("Two High", 1), ("Two Low", 1), ("Three", 1), ("Great Spell", 1), ("Good Spell", 1),
        ("Swamp", 2)]
    assert rows[-1]["is_land"] is True and rows[0]["is_creature"] is True


def test_aggregate_keeps_the_last_pick_of_a_name():
    first, last = card("Bear", wr=0.5, cid=1), card("Bear", wr=0.6, cid=2)
    (row,) = pw._aggregate_by_name([first, last])
    assert (row["cid"], row["count"], row["wr"]) == (2, 2, 0.6)


# --- interaction floor -------------------------------------------------------

@pytest.mark.parametrize("cmc, creature, iwd, expected", [
    (4, False, 0.015, True), (5, False, 0.05, False), (4, False, 0.0149, False), (2, True, 0.05, False),
    (None, False, 0.02, True), (4.9, False, 0.02, True), ("3", False, 0.02, True),
])
def test_is_interaction(cmc, creature, iwd, expected):
    assert pw._is_interaction(card("X", cmc=cmc, creature=creature, iwd=iwd, mana_cost="{1}")) is expected


def test_is_interaction_without_info_or_iwd():
    assert pw._is_interaction({"cmc": 1, "iwd": 0.02}) is True
    assert pw._is_interaction({"cmc": 1}) is False
    with pytest.raises(TypeError, match="card"):
        pw._is_interaction([])


def answer(name, wr=0.55, iwd=0.02):
    return card(name, wr=wr, creature=False, iwd=iwd)


def test_floor_met_returns_the_same_list():
    picks = [answer(f"Bolt {i}") for i in range(3)]
    new, notes = pw._enforce_interaction_floor(picks, [answer("Spare", 0.9)])
    assert new is picks and notes == []


def test_floor_without_spares_notes_once():
    picks = [card(f"Bear {i}") for i in range(15)] + [answer("Bolt")]
    new, notes = pw._enforce_interaction_floor(picks, picks + [answer("Dud", iwd=0.001)])
    assert new is picks
    assert notes == ["only 1 interaction pieces available (target 3); pool is too creature-heavy"]


def test_floor_swaps_weakest_creatures_down_to_thirteen():
    picks = [card("Zero Bear", wr=0)] + [card(f"Bear {i}", wr=0.56) for i in range(14)]
    spares = [answer("Late", 0.5), answer("Top", 0.6123, 0.0204), answer("Tied A", 0.58), answer("Tied B", 0.58)]
    new, notes = pw._enforce_interaction_floor(picks, picks + spares)
    assert notes == [
        "swapped Zero Bear (0.00 WR) for Top (interaction, 0.61 WR, IWD +0.020) to hit interaction floor",
        "swapped Bear 0 (0.56 WR) for Tied A (interaction, 0.58 WR, IWD +0.020) to hit interaction floor"]
    assert new[-2] is spares[1] and new[-1] is spares[2]
    assert new[0] is picks[2] and len(new) == 15


def test_floor_at_thirteen_creatures_returns_an_unchanged_copy():
    picks = [card(f"Bear {i}") for i in range(13)] + [answer("Bolt")]
    new, notes = pw._enforce_interaction_floor(picks, picks + [answer("Spare")])
    assert new == picks and new is not picks and notes == []


def test_floor_argument_types():
    with pytest.raises(TypeError, match="picks"):
        pw._enforce_interaction_floor(None, [])
    with pytest.raises(TypeError, match="all_cards"):
        pw._enforce_interaction_floor([], ())


# --- re-rating -----------------------------------------------------------------

def test_rescoring_without_a_table_returns_the_list_itself():
    cards = [card("Bear")]
    assert pw._rescored_for_archetype(cards, None) is cards
    assert pw._rescored_for_archetype(cards, {}) is cards
    with pytest.raises(TypeError, match="archetype_data"):
        pw._rescored_for_archetype(cards, [])


@pytest.mark.parametrize("row, wr, wr_archetype, n", [
    ({"gih_wr": 0, "n_games": 50}, 0, 0, 50),
    ({"gih_wr": 0.6, "n_games": 49}, 0.55, None, 49),
    ({"n_games": 900}, 0.55, None, 900),
    ({"gih_wr": 0.7}, 0.55, None, 0),
    (None, 0.55, None, 0),
])
def test_pair_win_rate_is_trusted_from_fifty_games(row, wr, wr_archetype, n):
    bear = card("Bear")
    (out,) = pw._rescored_for_archetype([bear], {"cards": {"Bear": row}})
    assert list(out) == list(bear) + ["wr_archetype", "wr_aggregate", "n_games_archetype"]
    assert (out["wr"], out["wr_archetype"], out["wr_aggregate"], out["n_games_archetype"]) == (wr, wr_archetype, 0.55, n)
    assert type(out["wr"]) is type(wr)
    assert bear["wr"] == 0.55 and "wr_archetype" not in bear


def test_table_without_cards_entry_gives_copies():
    bear = card("Bear")
    (out,) = pw._rescored_for_archetype([bear], {"archetype": "WU"})
    assert out is not bear and out["wr_archetype"] is None and out["n_games_archetype"] == 0


# --- main-deck build and score --------------------------------------------------

@pytest.mark.parametrize("spells, note", [(5, []), (3, ["2-CMC bucket short by 1 (no creatures or spells)"])])
def test_bucket_borrows_other_spells(spells, note):
    bears = [card(f"Bear {i}", wr=0.6) for i in range(2)]
    others = [card(f"Spell {i}", wr=0.6 - 0.01 * i, creature=False) for i in range(spells)]
    build = pw._build_main_smart(bears + others)
    assert build["picks"][:2] == bears
    assert build["picks"][2:2 + min(spells, 4)] == others[:4]
    assert [n for n in build["notes"] if n.startswith("2-")] == note
    assert list(build) == ["picks", "curve", "creature_count", "notes"]


@pytest.mark.parametrize("size, taken", [(17, 17), (30, 23)])
def test_build_size(size, taken):
    rows = [card(f"Card {i}", cmc=1 + i % 7, creature=i % 3 != 0, wr=0.5 + 0.001 * i, cid=i) for i in range(size)]
    build = pw._build_main_smart(rows)
    assert len(build["picks"]) == taken
    assert all(any(p is r for r in rows) for p in build["picks"])
    assert sum(build["curve"].values()) == taken and list(build["curve"]) == [1, 2, 3, 4, 5, 6]


def test_scale_curve():
    assert pw._scale_curve(pw._CURVE_TARGET, 15) == {1: 1, 2: 4, 3: 4, 4: 3, 5: 2, 6: 1}
    assert pw._scale_curve(pw._CURVE_TARGET, 8) == {1: 1, 2: 2, 3: 2, 4: 1, 5: 1, 6: 1}
    with pytest.raises(TypeError, match="total"):
        pw._scale_curve(pw._CURVE_TARGET, True)
    with pytest.raises(TypeError, match="target"):
        pw._scale_curve([], 8)


def test_score_build():
    assert pw._score_build({"picks": [], "curve": {}, "creature_count": 0}, 30) == -1
    assert type(pw._score_build({"picks": [], "curve": {}, "creature_count": 0}, 30)) is int
    picks = [{"wr": 13.0}] + [{"wr": 0}] * 22
    build = {"picks": picks, "curve": dict(pw._CURVE_TARGET), "creature_count": 15}
    assert pw._score_build(build, 30) == pytest.approx(12.815, abs=0.001)
    with pytest.raises(TypeError, match="pool_size"):
        pw._score_build(build, 30.0)


def test_score_build_sums_as_this_interpreter_does():
    # sum() adds floats with compensation from CPython 3.12 on; the score must
    # equal what sum() gives in the interpreter the module runs in.
    wrs = [0.1] * 10
    far = {"picks": [{"wr": w} for w in wrs], "curve": {b: 0 for b in pw._CURVE_TARGET}, "creature_count": 15}
    assert pw._score_build(far, 25) == sum(wrs) * 0.7 * 1.0 * 1.0
    creature_slots = pw._scale_curve(pw._CURVE_TARGET, pw._TARGET_CREATURES)
    share = (pw.TARGET_SPELLS - pw._TARGET_CREATURES) / pw.TARGET_SPELLS
    counts = {1: 0, 2: 5, 3: 6, 4: 3, 5: 3, 6: 1}
    dist = sum((counts[b] - (creature_slots[b] + pw._CURVE_TARGET[b] * share)) ** 2 for b in pw._CURVE_TARGET)
    near = {"picks": [{"wr": 1.0}], "curve": counts, "creature_count": 15}
    assert pw._score_build(near, 25) == 1.0 * (1.0 - dist / 25.0) * 1.0 * 1.0


# --- colour choice ------------------------------------------------------------------

def test_no_colour_choice_below_eighteen_cards():
    rows = [card(f"W {i}", cid=i) for i in range(17)]
    assert pw._pick_best_combo(rows, {}) is None
    assert pw._pick_best_combo(rows + [card("W 17", cid=17)], {})["combo"] == "W"


def test_single_colour_wins_a_tie_against_its_pairs():
    rows = [card(f"W {i}", cmc=1 + i % 6, cid=i) for i in range(20)]
    best = pw._pick_best_combo(rows, {})
    assert best["combo"] == "W"
    assert list(best) == ["score", "combo", "picks", "curve", "creature_count", "notes"]
    assert all(any(p is r for r in rows) for p in best["picks"])


def test_pair_table_rerates_the_pairs_picks():
    rows = [card(f"W {i}", cmc=1 + i % 6, cid=i) for i in range(10)]
    rows += [card(f"U {i}", cmc=1 + i % 6, colors="U", cid=100 + i) for i in range(10)]
    table = {"cards": {f"U {i}": {"gih_wr": 0.7, "n_games": 500} for i in range(10)}}
    best = pw._pick_best_combo(rows, {"WU": table})
    assert best["combo"] == "WU"
    blue = [p for p in best["picks"] if p["name"].startswith("U")]
    assert blue and all(p["wr"] == 0.7 and p["wr_aggregate"] == 0.55 for p in blue)
    with pytest.raises(TypeError, match="archetype_ratings"):
        pw._pick_best_combo(rows, None)


# --- splash -------------------------------------------------------------------------------

def white_deck():
    return [card("Weakest", wr=0.50, mana_cost="{W}", cid=1), card("Second", wr=0.52, mana_cost="{1}{W}", cid=2)] + [
        card(f"White {i}", wr=0.56, mana_cost="{W}{W}", cid=10 + i) for i in range(10)]


def test_splash_of_one_blue_card_into_white():
    main = white_deck()
    bomb = card("Blue Bomb", wr=0.60, colors="U", mana_cost="{2}{U}", cid=99)
    splash = pw._try_splash("W", main, main + [bomb], {})
    assert list(splash) == ["combo", "main_picks", "splash_color", "splash_cards", "net_gain"]
    assert (splash["combo"], splash["splash_color"]) == ("WU", "U")
    assert splash["splash_cards"][0] is bomb and splash["main_picks"][-1] is bomb
    assert splash["main_picks"][:-1] == main[1:] and splash["main_picks"][0] is main[1]
    assert splash["net_gain"] == pytest.approx(0.07)
    lands = pw._build_mana_base(splash["combo"], splash["main_picks"], splash["splash_color"])
    assert lands == {"Plains": 15, "Island": 2}


@pytest.mark.parametrize("other", [
    card("Two Pips", wr=0.7, colors="U", mana_cost="{U}{U}", cid=99),
    card("Two New", wr=0.7, colors="UR", mana_cost="{U}{R}", cid=99),
    card("Colourless", wr=0.7, colors="", mana_cost="{3}", cid=99),
    card("Close", wr=0.525, colors="U", mana_cost="{U}", cid=99),  # beats 0.50 by 0.025 only
])
def test_cards_that_do_not_splash(other):
    main = white_deck()
    assert pw._try_splash("W", main, main + [other], {}) is None


def test_gold_card_sharing_a_deck_colour_splashes_and_lower_case_colours_count():
    main = [card(f"Black {i}", colors="B", mana_cost="{B}", wr=0.5, cid=i) for i in range(5)]
    gold = card("Azorius", colors="wu", mana_cost="{W}{U}", wr=0.6, cid=99)
    assert pw._try_splash("WB", main, main + [gold], {})["combo"] == "WUB"


def test_two_candidates_replace_the_two_weakest_and_copies_count_once():
    main = white_deck()
    a, b = card("Blue A", 0.62, colors="U", mana_cost="{U}", cid=98), card("Blue B", 0.60, colors="U", mana_cost="{U}", cid=97)
    splash = pw._try_splash("W", main, main + [a, b], {})
    assert splash["splash_cards"] == [a, b]
    assert splash["net_gain"] == pytest.approx((0.62 - 0.50) + (0.60 - 0.52) - 0.06)
    copy = dict(a)
    splash = pw._try_splash("W", main, main + [a, copy, b], {})
    assert splash["splash_cards"] == [a]


def test_splash_gains_are_summed_as_this_interpreter_does(monkeypatch):
    monkeypatch.setattr(pw, "MAX_SPLASH_CARDS", 3)
    weak = [card(f"Weak {i}", wr=w, cid=i) for i, w in enumerate([0.3062, 0.3603, 0.4731])]
    main = weak + [card(f"Strong {i}", wr=0.95, cid=10 + i) for i in range(10)]
    blue = [card(f"Blue {i}", wr=w, colors="U", mana_cost="{U}", cid=90 + i)
            for i, w in enumerate([0.9015, 0.8375, 0.7391])]
    splash = pw._try_splash("W", main, main + blue, {})
    assert splash["splash_cards"] == blue
    gains = sum(u["wr"] - m["wr"] for u, m in zip(blue, weak))
    assert splash["net_gain"] == gains - pw.SPLASH_COST_PER_CARD * 3


def test_equal_net_gain_keeps_the_colour_met_first_and_empty_main_never_splashes():
    main = white_deck()
    red = card("Red", 0.6, colors="R", mana_cost="{R}", cid=98)
    blue = card("Blue", 0.6, colors="U", mana_cost="{U}", cid=97)
    assert pw._try_splash("W", main, main + [red, blue], {})["splash_color"] == "R"
    assert pw._try_splash("W", [], [blue], {}) is None


def test_splash_rerates_candidates_with_the_new_pairs_table():
    main = white_deck()
    blue = card("Blue", 0.52, colors="U", mana_cost="{U}", cid=97)
    assert pw._try_splash("W", main, main + [blue], {}) is None
    table = {"cards": {"Blue": {"gih_wr": 0.7, "n_games": 800}}}
    splash = pw._try_splash("W", main, main + [blue], {"WU": table})
    taken = splash["splash_cards"][0]
    assert taken is not blue and taken["wr"] == 0.7 and splash["main_picks"][-1] is taken


def test_splash_argument_types():
    for args, named in [((["W"], [], [], {}), "combo"), (("W", None, [], {}), "main_picks"),
                        (("W", [], None, {}), "all_cards"), (("W", [], [], None), "archetype_ratings")]:
        with pytest.raises(TypeError, match=named):
            pw._try_splash(*args)


# --- mana base and colour order -----------------------------------------------------------

def costs(w, u):
    return [{"mana_cost": "{1}{W}"}] * w + [{"mana_cost": "{U}"}] * u + [{"mana_cost": "{R}"}]


@pytest.mark.parametrize("w, u, combo, splash, lands", [
    (14, 9, "WU", "", {"Plains": 10, "Island": 7}),
    (14, 9, "WUR", "R", {"Plains": 9, "Island": 6, "Mountain": 2}),
    (10, 10, "WU", "", {"Plains": 9, "Island": 8}),
    (12, 0, "WU", "", {"Plains": 17}),
    (0, 0, "WU", "", {"Plains": 9, "Island": 8}),
    (0, 0, "W", "", {"Plains": 17}),
    (0, 0, "WUR", "R", {"Plains": 8, "Island": 7, "Mountain": 2}),
])
def test_mana_base(w, u, combo, splash, lands):
    got = pw._build_mana_base(combo, costs(w, u), splash)
    assert got == lands and list(got) == list(lands)


def test_mana_base_reads_costs():
    assert pw._build_mana_base("BR", [{"mana_cost": None}] * 20) == {"Swamp": 9, "Mountain": 8}
    assert pw._build_mana_base("W", [{"mana_cost": "{W}"}]) == {"Plains": 17}
    with pytest.raises(KeyError):
        pw._build_mana_base("W", [{"name": "No cost"}])
    with pytest.raises(TypeError):
        pw._build_mana_base("W", [{"mana_cost": 3}])
    with pytest.raises(KeyError):
        pw._build_mana_base("WX", [{"mana_cost": "{X}"}])
    with pytest.raises(TypeError, match="splash_colors"):
        pw._build_mana_base("W", [], None)


@pytest.mark.parametrize("combo, canonical", [("RW", "WR"), ("WUW", "WU"), ("", ""), ("GW", "WG")])
def test_canonicalize_combo(combo, canonical):
    assert pw._canonicalize_combo(combo) == canonical


def test_canonicalize_combo_refuses_other_letters():
    with pytest.raises(ValueError):
        pw._canonicalize_combo("w")
    with pytest.raises(TypeError, match="combo"):
        pw._canonicalize_combo(None)


def test_module_constants():
    assert (pw.TARGET_SPELLS, pw.LANDS_TOTAL, pw._CURVE_TOTAL) == (23, 17, 23)
    assert pw._COLOR_COMBOS == ["W", "U", "B", "R", "G", "WU", "WB", "WR", "WG", "UB", "UR", "UG", "BR", "BG", "RG"]
    assert list(pw._COLOR_TO_BASIC.items()) == [("W", "Plains"), ("U", "Island"), ("B", "Swamp"),
                                                ("R", "Mountain"), ("G", "Forest")]
    assert list(pw._CURVE_TARGET.items()) == [(1, 2), (2, 6), (3, 6), (4, 4), (5, 3), (6, 2)]
    assert (pw._TARGET_CREATURES, pw._MIN_CREATURES, pw._MIN_POOL_FOR_COMBO) == (15, 13, 18)
    assert (pw._INTERACTION_MIN, pw._INTERACTION_IWD_THRESH, pw._INTERACTION_MAX_CMC) == (3, 0.015, 4)
    assert (pw.MAX_SPLASH_CARDS, pw.SPLASH_COST_PER_CARD) == (2, 0.03)


@pytest.mark.parametrize("cmc, bucket", [(0, 1), (None, 1), (9, 6), (2.9, 2), ("3", 3)])
def test_mana_value_buckets(cmc, bucket):
    build = pw._build_main_smart([card("Only", cmc=cmc, mana_cost="{W}")])
    assert build["curve"][bucket] == 1 and sum(build["curve"].values()) == 1


class ListWalkingCount(int):
    """A games count whose truth test first reads every list the collector knows,
    as code that finds lists through gc.get_objects() may."""

    def __bool__(self):
        for found in gc.get_objects():
            if type(found) is list:
                list(found)
        return True


def test_rescored_list_is_whole_whenever_python_code_runs():
    cards = [card("Bear"), card("Wolf")]
    table = {"cards": {"Bear": {"gih_wr": 0.6, "n_games": ListWalkingCount(80)},
                       "Wolf": {"gih_wr": 0.5, "n_games": ListWalkingCount(90)}}}
    out = pw._rescored_for_archetype(cards, table)
    assert [row["wr"] for row in out] == [0.6, 0.5]
