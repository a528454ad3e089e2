"""Small collaborators for the deck and sideboard suggestion tests: a deck
state with the members the advisors read, a registry that switches matches
under the caller, and a ratings provider that records what it is asked."""
import types


def deck_state(picks=(), ratings=None, set_code="", main=(), side=(), opp=()):
    return types.SimpleNamespace(draft_picks_made=picks, draft_ratings=ratings, draft_set=set_code,
                                 cards=main, _announced_side=side, opp_played_cards=opp)


class Untouchable:
    """A deck state that must never be read."""

    def __getattr__(self, name):
        raise AssertionError(f"a second deck state was read: {name}")


class SwitchingRegistry:
    """A registry whose active match is another one at every read after the
    first, as when the user switches matches while a call runs."""

    def __init__(self, first):
        self._next = [first]

    @property
    def active(self):
        return self._next.pop() if self._next else Untouchable()


class Provider:
    """A ratings provider answering from fixed tables; `requests` lists every
    call in order; a request for a pair in `failing` raises."""

    def __init__(self, ratings=None, pairs=None, failing=()):
        self.ratings, self.pairs, self.failing = ratings, dict(pairs or {}), set(failing)
        self.requests = []

    def get_ratings(self, set_code):
        self.requests.append(("set", set_code))
        return self.ratings

    def get_archetype_ratings(self, set_code, pair):
        self.requests.append((set_code, pair))
        if pair in self.failing:
            raise RuntimeError(f"no table for {pair}")
        return self.pairs.get(pair)


def table(pair):
    """A per-pair table that says which pair it is."""
    return {"archetype": pair, "cards": {}}


def use_provider(monkeypatch, provider):
    """Makes `provider` the default one; returns the list of times it was asked for."""
    from service import scorewell
    handed = []

    def get_default_provider():
        handed.append(provider)
        return provider

    monkeypatch.setattr(scorewell, "get_default_provider", get_default_provider)
    return handed
