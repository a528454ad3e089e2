"""Shared fixtures: a made-up card index that the module reads through its
lookup_local attribute, and card records built one line each."""
import pytest

from service import poolwright


def record(name, cmc=2, colors="W", creature=True, land=False, mana_cost=None, **extra):
    """A card record as the card index gives it."""
    if mana_cost is None:
        generic = max((cmc or 0) - len(colors), 0)
        mana_cost = "{%d}" % generic + "".join("{%s}" % c for c in colors)
    rec = {"name": name, "cmc": cmc, "colors": colors, "mana_cost": mana_cost,
           "is_creature": creature, "is_land": land}
    rec.update(extra)
    return rec


class CardIndex:
    """Catalogue ids to records; add() hands out the next id."""

    def __init__(self):
        self.records = {}
        self.calls = []
        self._next = 1000

    def add(self, rec, cid=None):
        if cid is None:
            cid = self._next
            self._next += 1
        self.records[cid] = rec
        return cid

    def lookup_local(self, cid):
        self.calls.append(cid)
        return self.records.get(cid)


@pytest.fixture
def index(monkeypatch):
    idx = CardIndex()
    monkeypatch.setattr(poolwright, "lookup_local", idx.lookup_local)
    return idx
