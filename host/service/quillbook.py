"""Stand-in for the host's card index: card records by catalogue id and by
name, over the made-up set in data/cards.json."""
import json
import os

_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "cards.json")

# The game client's card-art cache: "<catalogue id>.<ending>" files.
ART_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "art")

# Catalogue id -> card record; empty when no catalogue is loaded.
_quillbook = {}
# Stripped, lower-cased name -> {"_cat_id": id}; built by the first lookup_by_name.
_name_index = {}


def _art_path(cat_id):
    """The card's art file in ART_DIR, or "" when it has none."""
    if os.path.isdir(ART_DIR):
        for name in sorted(os.listdir(ART_DIR)):
            if name.split(".")[0] == str(cat_id):
                return os.path.join(ART_DIR, name)
    return ""


def _record(card):
    return {
        "name": card["name"],
        "cmc": card["cmc"],
        "colors": card["colors"],
        "mana_cost": card["mana_cost"],
        "is_creature": card["is_creature"],
        "is_land": card["is_land"],
        "image_path": _art_path(card["cat_id"]),
    }


def load(path=_DATA):
    """(Re)loads the catalogue from a card-set file."""
    with open(path, encoding="utf-8") as f:
        cards = json.load(f)["cards"]
    _quillbook.clear()
    _name_index.clear()
    for card in cards:
        _quillbook[int(card["cat_id"])] = _record(card)


def lookup_local(cat_id):
    """The card record of a catalogue id, or None."""
    return _quillbook.get(cat_id)


def lookup_by_name(name):
    """The card record of a name (blanks and case ignored), or None. The
    first call fills the module's name index in place."""
    if not _name_index:
        for cat_id, record in _quillbook.items():
            _name_index.setdefault(record["name"].strip().lower(), {"_cat_id": cat_id})
    entry = _name_index.get(str(name).strip().lower())
    if not entry:
        return None
    return _quillbook.get(entry["_cat_id"])


load()
