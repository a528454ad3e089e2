"""Lines of the game client's text log, in the stand-in parser's shapes."""
import json


def game_state(game, match, snapshot):
    return f"12:00:00 [INF] Twitch Info|Game Play Status Update game={game} match={match} {json.dumps(snapshot)}\n"


def deck_used(player, game, deck):
    return f"12:00:00 [INF] Deck used by {player} in game {game}: {json.dumps(deck)}\n"


def pack(token=None, cards=(1, 2, 3), **extra):
    body = {"PendingPick": {"CardsAvailable": [{"CatalogID": c} for c in cards]}, **extra}
    if token is not None:
        body["DraftToken"] = token
    return f"12:00:00 [INF] Draft pack shown: {json.dumps(body)}\n"


def pick(token=None, selections=(), picks_made=None):
    body = {"Selections": [dict(s) for s in selections]}
    if token is not None:
        body["DraftToken"] = token
    if picks_made is not None:
        body["PicksMade"] = picks_made
    return f"12:00:00 [INF] Draft pick made: {json.dumps(body)}\n"


def sel(cat_id, reserved=False):
    return {"CatalogID": cat_id, "IsReservation": reserved}


DONE = "12:00:00 [INF] Draft complete, moving to deck building\n"
NOISE = "12:00:00 [INF] Connection keep-alive sent to the game server\n"
