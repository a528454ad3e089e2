"""Stand-in for the host's match history: summaries of the matches each
player finished, newest first. The stand-in host and tests add them with
`record_match`."""
import threading

_lock = threading.Lock()
_matches = []  # summaries in the order they were recorded


def record_match(summary):
    """Adds a finished match: a dictionary naming its "player" (the local
    player's screen name) with whatever else the pages show."""
    with _lock:
        _matches.append(dict(summary))


def clear():
    with _lock:
        _matches.clear()


def list_matches(player_name):
    """The summaries of the player's matches, newest first; [] for no name."""
    name = str(player_name).strip().lower()
    if not name:
        return []
    with _lock:
        mine = [dict(m) for m in _matches if str(m.get("player", "")).strip().lower() == name]
    return mine[::-1]
