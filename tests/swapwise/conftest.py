import json
import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))

from service import quillbook, rulesleaf  # noqa: E402
from service import swapwise as _swapwise  # noqa: E402


@pytest.fixture
def sw():
    return _swapwise


def card_id(name):
    """The made-up set's catalogue id of a card."""
    for cid, rec in quillbook._quillbook.items():
        if rec["name"] == name:
            return cid
    raise KeyError(name)


def row(name, count=1, **extra):
    """A deck row as the deck state gives it."""
    rec = quillbook.lookup_by_name(name)
    out = {"cat_id": card_id(name), "name": name, "count": count, "colors": rec["colors"],
           "mana_cost": rec["mana_cost"]}
    out.update(extra)
    return out


def play(name):
    """One observed cast."""
    return {"cat_id": card_id(name), "name": name, "colors": quillbook.lookup_by_name(name)["colors"]}


def meta_for(*names):
    """The rules text of the named cards, as the store returns it."""
    rulesleaf.prefetch_async(list(names))
    return rulesleaf.get_cached_meta(list(names))


def as_json(value):
    """Key order, float digits and int/float/bool kinds all show in the text."""
    return json.dumps(value, ensure_ascii=False)


class CardSet:
    """A small card index and rules-text store made up by a test."""

    def __init__(self):
        self.records = {}
        self.meta = {}
        self.calls = []

    def add(self, name, cmc=2, colors="B", creature=True, land=False, text="", type_line=None, keywords=()):
        cid = 1000 + len(self.records)
        self.records[cid] = {"name": name, "cmc": cmc, "colors": colors, "is_creature": creature,
                             "is_land": land, "mana_cost": "{%d}" % cmc}
        if type_line is None:
            type_line = "land" if land else "creature" if creature else "sorcery"
        self.meta[name.lower()] = {"text": text, "type_line": type_line, "keywords": list(keywords)}
        return cid

    def id_of(self, name):
        return next(cid for cid, rec in self.records.items() if rec["name"] == name)

    def row(self, name, count=1, **extra):
        out = {"cat_id": self.id_of(name), "name": name, "count": count}
        out.update(extra)
        return out

    def play(self, name):
        return {"cat_id": self.id_of(name), "name": name}

    def lookup_local(self, cid):
        self.calls.append(("local", cid))
        return self.records.get(cid)

    def lookup_by_name(self, name):
        self.calls.append(("name", name))
        return next((r for r in self.records.values() if r["name"].lower() == str(name).strip().lower()), None)

    def prefetch_async(self, names):
        self.calls.append(("prefetch", list(names)))

    def get_cached_meta(self, names):
        self.calls.append(("meta", list(names)))
        return {n.lower(): self.meta[n.lower()] for n in names if n.lower() in self.meta}


@pytest.fixture
def card_set(sw, monkeypatch):
    """Puts a made-up card set in place of the card index and rules-text store."""
    cs = CardSet()
    for name in ("lookup_local", "lookup_by_name", "prefetch_async", "get_cached_meta"):
        monkeypatch.setattr(sw, name, getattr(cs, name))
    return cs


def census(observed=12, creatures=6, avg_cmc=3.0, creature_ratio=0.5, **fields):
    """A full opponent profile; a midrange one unless told otherwise."""
    out = {"cards_observed": observed, "unknown_skipped": 0, "creatures": creatures, "fliers": 0,
           "artifacts": 0, "equipment": 0, "enchantments": 0, "removal_seen": 0, "bombs": [],
           "avg_cmc": avg_cmc, "creature_ratio": creature_ratio, "top_colors": "WU"}
    out.update(fields)
    return out
