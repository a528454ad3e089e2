"""Random decks, sideboards, opponents and ratings over the made-up set: the
module's results equal the plain-Python model's, text for text."""
import json
import random

import pytest

import advisor_model as model
from conftest import as_json
from service import quillbook, rulesleaf

CARDS = [dict(rec, cat_id=cid) for cid, rec in sorted(quillbook._quillbook.items())]
SPELLS = [c for c in CARDS if not c["is_land"]]
LANDS = [c for c in CARDS if c["is_land"]]


def _deck_row(rng, card):
    r = {"name": card["name"], "colors": card["colors"]}
    if rng.random() < 0.85:
        r["cat_id"] = card["cat_id"]
    elif rng.random() < 0.5:
        r["cat_id"] = 999999  # unknown to the index: falls back to the name
    roll = rng.random()
    if roll < 0.7:
        r["count"] = rng.choice([1, 1, 1, 2, 3])
    elif roll < 0.8:
        r["count"] = str(rng.choice([1, 2]))
    elif roll < 0.9:
        r["count"] = rng.choice([0, None, -1])
    if rng.random() < 0.5:
        r["mana_cost"] = card["mana_cost"]
    if rng.random() < 0.1:
        r["cost"] = "{X}"
    return r


def _play(rng):
    roll = rng.random()
    if roll < 0.05:
        return {"name": "#" + str(rng.randint(1, 99)), "colors": "W"}
    if roll < 0.08:
        return {"name": "", "colors": "U"}
    if roll < 0.11:
        return {"name": "Unknown Card", "colors": "B"}
    card = rng.choice(LANDS if roll < 0.15 else SPELLS)
    return {"cat_id": card["cat_id"], "name": card["name"], "colors": card["colors"]}


def _table(rng, names, archetype=None):
    cards = {}
    for name in names:
        if rng.random() < 0.8:
            roll = rng.random()
            gih = None if roll < 0.05 else 0 if roll < 0.1 else round(rng.uniform(0.45, 0.65), 4)
            cards[name] = {"gih_wr": gih, "rarity": rng.choice(["common", "uncommon", "rare", "mythic", ""])}
    table = {"cards": cards}
    if archetype is not None:
        table["archetype"] = archetype
    return table


def _scenario(seed):
    rng = random.Random(seed)
    main = [_deck_row(rng, c) for c in rng.sample(SPELLS, rng.randint(0, 18))]
    main += [_deck_row(rng, c) for c in rng.sample(LANDS, 2)]
    side = [_deck_row(rng, c) for c in rng.sample(SPELLS, rng.randint(0, 15))]
    # A card named in both lists now and then.
    if main and rng.random() < 0.3:
        side.append(dict(main[0], count=rng.choice([1, 2])))
    style = rng.random()
    if style < 0.1:  # a control player: spells and a few big creatures
        slow = [c for c in SPELLS if not c["is_creature"] or c["cmc"] >= 5]
        plays = [{"cat_id": c["cat_id"], "name": c["name"]} for c in rng.choices(slow, k=rng.randint(4, 14))]
    elif style < 0.15:  # nothing but tokens and lands
        plays = [{"name": "#" + str(i)} for i in range(rng.randint(4, 6))] + [{"name": "Island"}]
    else:
        plays = [_play(rng) for _ in range(rng.randint(0, 16))]
    names = [c["name"] for c in SPELLS]
    kwargs = {}
    ratings = _table(rng, names) if rng.random() < 0.8 else None
    if rng.random() < 0.6:
        kwargs["my_arch_ratings"] = _table(rng, rng.sample(names, 30), rng.choice(["Rakdos Sacrifice", ""]))
    if rng.random() < 0.6:
        kwargs["opp_arch_ratings"] = _table(rng, rng.sample(names, 30))
    if rng.random() < 0.15:
        kwargs["census_override"] = model.census_opponent(
            [_play(rng) for _ in range(12)], {}, rulesleaf.get_cached_meta([c["name"] for c in SPELLS]))
        kwargs["opp_label"] = rng.choice(["", "Mono-Red Aggro (71%)"])
        kwargs["expect_side"] = rng.choice([None, [], [{"name": "Shatterclap", "count": 2}]])
    hidden = {c["name"].lower() for c in SPELLS if rng.random() < 0.1}  # rules text not fetched yet
    return main, side, plays, ratings, kwargs, hidden


@pytest.fixture
def rules_text_with_gaps(sw, monkeypatch):
    hidden = set()

    def get_cached_meta(names):
        return {k: v for k, v in rulesleaf.get_cached_meta(names).items() if k not in hidden}

    monkeypatch.setattr(sw, "get_cached_meta", get_cached_meta)
    return hidden


@pytest.mark.parametrize("seed", range(400))
def test_suggestion_matches_model(sw, rules_text_with_gaps, seed):
    main, side, plays, ratings, kwargs, hidden = _scenario(seed)
    rules_text_with_gaps.update(hidden)
    got = sw.suggest_sideboard(json.loads(json.dumps(main)), side, plays, ratings, **kwargs)
    want = model.suggest_sideboard(main, side, plays, ratings, **kwargs)
    assert as_json(got) == as_json(want)


@pytest.mark.parametrize("seed", range(100))
def test_pairs_census_and_plan_match_model(sw, seed):
    main, side, plays, ratings, kwargs, hidden = _scenario(seed)
    assert sw.infer_pairs(main, plays) == model.infer_pairs(main, plays)
    names = [c["name"] for c in SPELLS]
    meta = rulesleaf.get_cached_meta(names)
    rc = (ratings or {}).get("cards") or {}
    census = sw._census_opponent(plays, rc, meta)
    assert as_json(census) == as_json(model.census_opponent(plays, rc, meta))
    assert sw._archetype_from_census(census) == model.archetype_from_census(census)
    assert as_json(sw._determine_role(main, census)) == as_json(model.determine_role(main, census))
    opp = kwargs.get("opp_arch_ratings")
    for limit in (4, 0, 10, -2):
        assert as_json(sw._expect_list(opp, plays, limit)) == as_json(model.expect_list(opp, plays, limit))
    for r in main + side:
        assert sw._resolve(r) == model.resolve(r)
        if census["cards_observed"]:
            for arch in ("aggro", "control", "midrange"):
                for role in ("beatdown", "defense", "parity", ""):
                    got = sw._matchup_score(r, arch, census, rc, meta, role=role)
                    assert got == model.matchup_score(r, arch, census, rc, meta, role=role)


def _odd_row(rng, card):
    r = {"name": card["name"]}
    if rng.random() < 0.8:
        r["cat_id"] = card["cat_id"]
    # Counts as the deck state may carry them: text, whole floats, fractions, a flag.
    r["count"] = rng.choice([1, 1, 2, 3, 4, "2", " 3", 2.7, 1.0, True, 0.5, 0.9])
    if rng.random() < 0.5:
        r["mana_cost"] = card["mana_cost"]
    return r


def _crowded_scenario(seed):
    """Few distinct cards, each named by several rows of both lists, and ratings
    from a handful of values, so that equal scores, repeated names and rows
    without a whole copy meet in the re-pick."""
    rng = random.Random(seed)
    cards = rng.sample(SPELLS, 12)
    main = [_odd_row(rng, rng.choice(cards)) for _ in range(rng.randint(1, 14))]
    main.append(_odd_row(rng, rng.choice(LANDS)))
    side = [_odd_row(rng, rng.choice(cards)) for _ in range(rng.randint(0, 10))]
    plays = [{"cat_id": c["cat_id"], "name": c["name"]} for c in rng.choices(CARDS, k=rng.randint(4, 14))]
    values = [0.5, 0.55, 0.56, 0.58, 0.6, 0.62, None, 0]
    ratings = {"cards": {c["name"]: {"gih_wr": rng.choice(values)} for c in SPELLS if rng.random() < 0.8}}
    kwargs = {}
    if rng.random() < 0.5:
        kwargs["my_arch_ratings"] = {"archetype": "Gruul Stompy",
                                     "cards": {c["name"]: {"gih_wr": rng.choice(values)} for c in cards
                                               if rng.random() < 0.5}}
    if rng.random() < 0.3:
        kwargs["census_override"] = {
            "cards_observed": rng.choice([20, 5, 9]), "unknown_skipped": 0, "creatures": rng.randint(0, 20),
            "fliers": rng.randint(0, 3), "artifacts": rng.randint(0, 3), "equipment": rng.randint(0, 2),
            "enchantments": rng.randint(0, 2), "removal_seen": 1, "bombs": rng.choice([[], ["Zed"], ["A", "B"]]),
            "avg_cmc": rng.choice([2.5, 3.0, 3.6, 0]), "creature_ratio": rng.choice([0.3, 0.5, 0.6, 0.7]),
            "top_colors": "WU", "from_meta_list": True}
    return main, side, plays, ratings, kwargs


@pytest.mark.parametrize("seed", range(300))
def test_crowded_decks_match_model(sw, seed):
    main, side, plays, ratings, kwargs = _crowded_scenario(seed)
    got = sw.suggest_sideboard(main, side, plays, ratings, **kwargs)
    want = model.suggest_sideboard(main, side, plays, ratings, **kwargs)
    assert as_json(got) == as_json(want)
