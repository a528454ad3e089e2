"""Stand-in for the host's card-rating provider: 17Lands-style ratings of the
made-up set in data/ratings.json, for the whole set and per color pair.
The real provider downloads and caches its tables; this one reads one file."""
import json
import os

_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "ratings.json")


class RatingsProvider:
    """Ratings tables of the sets it knows, by upper-case set code."""

    def __init__(self, path=_DATA):
        with open(path, encoding="utf-8") as f:
            data = json.load(f)
        self._sets = {data["set"].upper(): data}

    def get_ratings(self, set_code):
        """The set's table {"cards": {name: row}}, or None for an unknown set."""
        data = self._sets.get(str(set_code).upper())
        return {"cards": dict(data["cards"])} if data else None

    def get_archetype_ratings(self, set_code, pair):
        """The table of one color pair, keyed in WUBRG order ("WU", "BR", ...)
        with its "archetype" name, or None when the set or pair is unknown."""
        data = self._sets.get(str(set_code).upper())
        table = data["by_pair"].get(pair) if data else None
        return {"archetype": table["archetype"], "cards": dict(table["cards"])} if table else None


_default = None


def get_default_provider():
    """The process's provider, made on first use."""
    global _default
    if _default is None:
        _default = RatingsProvider()
    return _default
