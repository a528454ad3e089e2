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
