"""Stand-in for the host's per-match registry: one deck state per match the
game client plays at once, and which of them the overlay shows."""
import threading

from service import quillbook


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
        # The current draft: the ids picked so far, in order, its set code and
        # that set's ratings table (None until one is loaded).
        self.draft_picks_made = []
        self.draft_set = ""
        self.draft_ratings = None
        # One row per card the opponent cast.
        self.opp_played_cards = []
        # What the bridge recorded about this match's archetypes.
        self.opp_archetype = ""
        self.your_archetype = ""
        self.your_format = ""

    @property
    def cards(self):
        """The main deck's rows."""
        return self.main

    @property
    def _announced_side(self):
        """The announced sideboard's rows."""
        return self.side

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


def _rest_of_pool(picks, main):
    """The pool's cards beyond the main deck's copies, one counted row per name."""
    used = {}
    for row in main:
        used[row.get("cat_id")] = used.get(row.get("cat_id"), 0) + row.get("count", 0)
    rest = {}
    for cat_id in picks:
        if used.get(cat_id, 0) > 0:
            used[cat_id] -= 1
            continue
        record = quillbook.lookup_local(cat_id) or {}
        row = rest.setdefault(cat_id, {"cat_id": cat_id, "name": record.get("name", str(cat_id)), "count": 0})
        row["count"] += 1
    return list(rest.values())


class Routebook:
    """Match UUID to deck state, in the order the matches began. The host's
    dispatcher thread adds matches while the pages read them."""

    def __init__(self, draft_set=""):
        self._lock = threading.Lock()
        self.all_matches = {}
        self.active_uuid = None
        self._last_deck = None  # (name, rows, player) of the last announced deck
        # The draft under way or last played: its token, the ids picked so far
        # and the set code of the event the host joined.
        self.draft_set = draft_set
        self._draft_token = None
        self.draft_picks_made = []

    @property
    def active(self):
        uuid = self.active_uuid
        return self.all_matches.get(uuid) if uuid else None

    @property
    def match_count(self):
        return len(self.all_matches)

    def add_match(self, uuid, state):
        """Registers a match the host built itself and makes it the active one."""
        with self._lock:
            self.all_matches[uuid] = state
            self.active_uuid = uuid

    def set_active(self, uuid):
        with self._lock:
            if uuid in self.all_matches:
                self.active_uuid = uuid
                return True
            return False

    def _follow_draft(self, token, picks, *, extend):
        """Adds a draft's picks (or, with extend false, sets them all); a new
        token starts a new draft. Every deck state gets a new list, so that a
        reader copying the old one never sees it change."""
        if token and token != self._draft_token:
            self._draft_token = token
            self.draft_picks_made = []
        picked = (self.draft_picks_made if extend else []) + list(picks)
        self.draft_picks_made = picked
        for state in self.all_matches.values():
            self._give_draft(state)

    def _give_draft(self, state):
        state.draft_picks_made = self.draft_picks_made
        state.draft_set = self.draft_set

    def on_event(self, event):
        """Routes a watcher event: a match_change creates the match's deck state
        (with the last announced deck and the draft's picks) and makes it the
        active one; a match's start names its opponent, its end counts the
        result; a deck_used announces the deck of the matches to come; the
        draft events record the picks."""
        kind = event.get("kind")
        with self._lock:
            if kind == "draft_picks_only":
                self._follow_draft(event.get("token"), event.get("picks") or [], extend=False)
            elif kind == "draft_pick":
                data = event.get("data") or {}
                taken = [row.get("CatalogID") for row in data.get("Selections") or []
                         if isinstance(row, dict) and not row.get("IsReservation") and row.get("CatalogID") is not None]
                self._follow_draft(data.get("DraftToken"), taken, extend=True)
            elif kind == "match_change":
                uuid = event.get("match_uuid")
                if uuid and uuid not in self.all_matches:
                    state = DeckState()
                    if self._last_deck:
                        state.deck_name, rows, state.local_player = self._last_deck
                        state.main = [dict(row) for row in rows]
                        state.library_count = sum(row["count"] for row in rows)
                    self._give_draft(state)
                    if state.main and self.draft_picks_made:
                        # A deck built from the draft: the picks it leaves out are its sideboard.
                        state.side = _rest_of_pool(self.draft_picks_made, state.main)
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
            elif kind in ("start", "end", "play"):
                state = self.all_matches.get(event.get("match_uuid"))
                if state is None:
                    return
                if kind == "play":
                    if event.get("player") and event.get("player") != state.local_player and event.get("card"):
                        state.opp_played_cards = [*state.opp_played_cards, {"name": event["card"]}]
                elif kind == "start":
                    others = [p for p in event.get("players", []) if p != state.local_player]
                    state.opponent_name = others[0] if others else ""
                else:
                    result = event.get("result") or ""
                    if state.local_player and result.startswith(state.local_player + " wins"):
                        state.wins += 1
                    elif result:
                        state.losses += 1
