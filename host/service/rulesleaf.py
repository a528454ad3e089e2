"""Stand-in for the host's rules-text store: rules text, type line and
keywords of the made-up card set, all lower case, keyed by lower-cased name.

The real store fetches text in the background; this one reads a local file,
so a prefetch completes before it returns, which keeps the demo repeatable.
"""
import json
import os
import threading

_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "cards.json")

_lock = threading.Lock()
_source = {}   # lower-cased name -> meta, everything the store could fetch
_cache = {}    # lower-cased name -> meta, what has been fetched so far


def _load_source():
    with open(_DATA, encoding="utf-8") as f:
        for card in json.load(f)["cards"]:
            _source[card["name"].lower()] = {
                "text": card["text"].lower(),
                "type_line": card["type_line"].lower(),
                "keywords": [k.lower() for k in card["keywords"]],
            }


def prefetch_async(names):
    """Fetches the rules text of the names not yet held."""
    with _lock:
        for name in names:
            key = str(name).lower()
            if key in _source and key not in _cache:
                _cache[key] = _source[key]


def get_cached_meta(names):
    """What is held for the names, keyed by lower-cased name."""
    with _lock:
        return {str(n).lower(): _cache[str(n).lower()] for n in names if str(n).lower() in _cache}


def clear_cache():
    """Forgets everything fetched (for tests)."""
    with _lock:
        _cache.clear()


_load_source()
