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
