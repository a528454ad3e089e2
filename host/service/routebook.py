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


class Routebook:
    """Match UUID to deck state, in the order the matches began. The host's
    dispatcher thread adds matches while the pages read them."""

    def __init__(self):
        self._lock = threading.Lock()
        self.all_matches = {}
        self.active_uuid = None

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
        and makes it the active one; a deck_used names the active deck."""
        kind = event.get("kind")
        with self._lock:
            if kind == "match_change":
                uuid = event.get("match_uuid")
                if uuid and uuid not in self.all_matches:
                    self.all_matches[uuid] = DeckState()
                self.active_uuid = uuid or self.active_uuid
            elif kind == "match_retired":
                self.all_matches.pop(event.get("match_uuid"), None)
                if self.active_uuid not in self.all_matches:
                    self.active_uuid = next(iter(self.all_matches), None)
            elif kind == "deck_used":
                state = self.active
                if state is not None:
                    deck = event.get("deck") or {}
                    state.deck_name = deck.get("name", "") if isinstance(deck, dict) else ""
                    if event.get("username"):
                        state.local_player = event["username"]
