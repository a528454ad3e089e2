"""Stand-in for the host's archetype classifier: archetype definitions per
format, read from a small JSON file shipped beside this module.

The real module builds its definitions from its own data. This one reads
data/archetypes.json, an object mapping each format's name to its list of
archetype entries (`name`, `signature_cards`, most important card first).
Tests and the stand-in host can point `ARCHETYPES_FILE` elsewhere.
"""
import json
import os

ARCHETYPES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "archetypes.json")


def load_archetypes(fmt=None):
    """Archetype entries by format: only `fmt`'s entries when a format is
    named (an empty mapping for a format the file does not know), else every
    format's. A missing file raises OSError; a broken one ValueError."""
    with open(ARCHETYPES_FILE, encoding="utf-8") as f:
        by_format = json.load(f)
    if fmt is None:
        return by_format
    return {fmt: by_format[fmt]} if fmt in by_format else {}


def classify_decklist(decklist, format_hint=None):
    """The archetype a deck list looks like, in `format_hint`'s archetypes
    (every format's when none is named): {"archetype", "format", "score"},
    the score being the copies of the archetype's signature cards in the main
    deck. The side rows are not looked at. A deck without any signature card
    is "Unknown" with score 0."""
    copies = {}
    for row in decklist.get("main") or []:
        copies[row["name"]] = copies.get(row["name"], 0) + int(row.get("count") or 0)
    best = {"archetype": "Unknown", "format": format_hint or "", "score": 0}
    for fmt, entries in load_archetypes(format_hint).items():
        for entry in entries:
            score = sum(copies.get(card, 0) for card in entry.get("signature_cards") or [])
            if score > best["score"]:
                best = {"archetype": entry["name"], "format": fmt, "score": score}
    return best
