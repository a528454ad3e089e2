"""Stand-in for the host's per-match registry: one deck state per match the
game client plays at once, and which of them the overlay shows."""
import threading


class DeckState:
    """One match's deck state, as far as the bridge reads it."""

    def __init__(self, deck_name="", opponent_name="", main=None, side=None, local_player=""):
        self.deck_name = deck_name
        self.opponent_name = opponent_name
        self.main = list(main or [])
        self.side = list(side or [])
        self.local_player = local_player
        self.library_count = sum(row.get("count", 0) for row in self.main)
        self.in_hand = 0
        self.wins = 0
        self.losses = 0

    def set_local_player(self, name):
        self.local_player = name

    def get_session_record(self):
        return {"wins": self.wins, "losses": self.losses}

    def to_dict(self):
        return {
            "deck_name": self.deck_name,
            "opponent_name": self.opponent_name,
            "local_player": self.local_player,
            "library_count": self.library_count,
            "lands_left": None,
            "lands_total": None,
            "in_hand": self.in_hand,
            "main": [dict(row) for row in self.main],
            "side": [dict(row) for row in self.side],
            "is_stub": False,
        }

    def attach_match_archetypes(self, *, opp_archetype=None, your_archetype=None, your_format=None):
        """Records what is known of the match's archetypes; a value not given
        leaves the one recorded before."""
        for attr, value in (("opp_archetype", opp_archetype), ("your_archetype", your_archetype),
                            ("your_format", your_format)):
            if value is not None:
                setattr(self, attr, value)


class Routebook:
    """Match UUID to deck state, in the order the matches began. The host's
    dispatcher thread adds matches while the pages read them."""

    def __init__(self):
        self._lock = threading.Lock()
        self.all_matches = {}
        self.active_uuid = None
        self._last_deck = None  # (name, rows, player) of the last announced deck

    @property
    def active(self):
        uuid = self.active_uuid
        return self.all_matches.get(uuid) if uuid else None

    @property
    def match_count(self):
        return len(self.all_matches)

    def set_active(self, uuid):
        with self._lock:
            if uuid in self.all_matches:
                self.active_uuid = uuid
                return True
            return False

    def on_event(self, event):
        """Routes a watcher event: a match_change creates the match's deck state
        (with the last announced deck) and makes it the active one; a match's
        start names its opponent, its end counts the result; a deck_used
        announces the deck of the matches to come."""
        kind = event.get("kind")
        with self._lock:
            if kind == "match_change":
                uuid = event.get("match_uuid")
                if uuid and uuid not in self.all_matches:
                    state = DeckState()
                    if self._last_deck:
                        state.deck_name, rows, state.local_player = self._last_deck
                        state.main = [dict(row) for row in rows]
                        state.library_count = sum(row["count"] for row in rows)
                    self.all_matches[uuid] = state
                self.active_uuid = uuid or self.active_uuid
            elif kind == "match_retired":
                self.all_matches.pop(event.get("match_uuid"), None)
                if self.active_uuid not in self.all_matches:
                    self.active_uuid = next(iter(self.all_matches), None)
            elif kind == "deck_used":
                rows = [{"cat_id": r.get("CatalogID"), "name": r.get("Name", ""), "count": r.get("Count", 0)}
                        for r in event.get("deck") or [] if isinstance(r, dict)]
                player = event.get("username") or ""
                self._last_deck = (f"{player}'s deck" if player else "Deck", rows, player)
            elif kind in ("start", "end"):
                state = self.all_matches.get(event.get("match_uuid"))
                if state is None:
                    return
                if kind == "start":
                    others = [p for p in event.get("players", []) if p != state.local_player]
                    state.opponent_name = others[0] if others else ""
                else:
                    result = event.get("result") or ""
                    if state.local_player and result.startswith(state.local_player + " wins"):
                        state.wins += 1
                    elif result:
                        state.losses += 1
