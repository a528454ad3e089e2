"""The module against a plain Python model of the same steps, on generated
drafts: every key, value, order and float must match exactly."""
import json
import random

import pytest

from service import poolwright

import reference_deck
from conftest import record

COLOURS = ["W", "U", "B", "R", "G", "WU", "BR", "UB", "RG", "WG", "", "", "B", "R", "B"]


def make_draft(rng, index):
    names = []
    ratings, pairs = {}, {}
    picks = []
    for i in range(rng.randint(18, 60)):
        if names and rng.random() < 0.12:
            picks.append(rng.choice(picks))  # another copy of an earlier pick
            continue
        name = f"Card {i} {rng.choice(['Ash', 'Brine', 'Cinder', 'Dusk', 'Ember'])}"
        colors = rng.choice(COLOURS)
        cmc = rng.choice([0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 5, 5, 6, 7, 9])
        land = rng.random() < 0.06
        cost = "".join("{%s}" % c for c in colors) * rng.choice([1, 1, 2])
        rec = record(name, cmc=cmc, colors=colors.lower() if rng.random() < 0.1 else colors,
                     creature=rng.random() < 0.6, land=land, mana_cost=cost)
        if rng.random() < 0.05:
            rec["cmc"] = None
        cid = index.add(rec)
        picks.append(cid)
        names.append(name)
        if rng.random() < 0.9:
            ratings[name] = {"gih_wr": round(rng.uniform(0.45, 0.65), 4), "iwd": round(rng.uniform(-0.04, 0.05), 4),
                             "stars": rng.choice([None, 1.0, 2.5, 4.0]), "rarity": "common",
                             "n_games": rng.randint(10, 9000)}
    for pair in ["WU", "WB", "WR", "WG", "UB", "UR", "UG", "BR", "BG", "RG"]:
        if rng.random() < 0.6:
            cards = {n: {"gih_wr": round(rng.uniform(0.4, 0.7), 4), "n_games": rng.choice([0, 49, 50, 300])}
                     for n in names if rng.random() < 0.7}
            pairs[pair] = {"archetype": pair, "cards": cards}
    picks.append(str(picks[0]))  # numeric text resolves to the same card
    return picks, {"cards": ratings}, pairs


def same(a, b, path="result"):
    assert type(a) is type(b), path
    if isinstance(a, dict):
        assert list(a) == list(b), path
        for k in a:
            same(a[k], b[k], f"{path}[{k!r}]")
    elif isinstance(a, list):
        assert len(a) == len(b), path
        for i, (x, y) in enumerate(zip(a, b)):
            same(x, y, f"{path}[{i}]")
    else:
        assert a == b, f"{path}: {a!r} != {b!r}"


@pytest.mark.parametrize("seed", range(150))
def test_suggestion_matches_the_model(index, seed):
    rng = random.Random(seed)
    picks, ratings, pairs = make_draft(rng, index)
    for archetypes in (pairs, None):
        got = poolwright.suggest_deck(picks, ratings, archetypes)
        want = reference_deck.suggest(picks, ratings, archetypes)
        same(got, want)
        if got is not None:
            assert poolwright.format_deck_text(got) == poolwright.format_deck_text(want)


class Key(str):
    """A key equal to its text whose object is never the interpreter's own."""


def reshaped(row, rng):
    """The same rating row with key objects from another source: a decoded
    JSON document, a str subclass, or extra keys before the wanted ones."""
    how = rng.choice(["json", "subclass", "padded", "same"])
    if how == "json":
        return json.loads(json.dumps(row))
    if how == "subclass":
        return {Key(k): v for k, v in row.items()}
    if how == "padded":
        return {"seen": 1, "picked": 2, "games": 3, **row}
    return row


@pytest.mark.parametrize("seed", range(40))
def test_rows_with_key_objects_from_mixed_sources(index, seed):
    """Rows of one call whose keys are different objects of the same text are
    read as by name, whichever row a key object was first met in."""
    rng = random.Random(1000 + seed)
    picks, ratings, pairs = make_draft(rng, index)
    ratings = {"cards": {n: reshaped(r, rng) for n, r in ratings["cards"].items()}}
    pairs = {p: {**t, "cards": {n: reshaped(r, rng) for n, r in t["cards"].items()}} for p, t in pairs.items()}
    for rec in index.records.values():
        if rng.random() < 0.3:
            replaced = reshaped(rec, rng)
            rec.clear()
            rec.update(replaced)
    got = poolwright.suggest_deck(picks, ratings, pairs)
    want = reference_deck.suggest(picks, ratings, pairs)
    same(got, want)
