"""Demo section of the game-log watchers: plays the game client.

The companion is started while a draft is under way: the first picks and the
current pack are already in the text log, so the text-log watcher's start-up
replay recovers them. Then the client finishes the draft, announces a deck,
and plays two matches at once (two per-match logs), one of which ends with
"Alice wins the game" while the other goes on.
"""
import json
import os
import time

from service import _demo_data, paths, quillbook, watchers

PLAYER = "Alice"
OPPONENTS = ("Bob", "Carmen")
DRAFT_TOKEN = "7c1e5a90-3f2b-4d8e-a6c1-0b9d2e4f6a13"

# The card index's catalogue ids by name; the made-up set holds each name once.
_IDS = {record["name"]: cat_id for cat_id, record in quillbook._quillbook.items()}
CARDS = {cat_id: name for name, cat_id in _IDS.items()}
# The demo's deck cards, named by their place in this list.
_NAMES = ["Cinder Whelp", "Mistcaller Adept", "Thornwood Scout", "Siphon Vigor", "Dawnrail Squire",
          "Stormglass Drake", "Magmaback Ox", "Ashmaw Reaver", "Lantern Acolyte", "Reefwatch Sentry",
          "Canopy Stalker", "Searing Bolt"]


def _c(n):
    """The catalogue id of the demo's n-th card."""
    return _IDS[_NAMES[n - 1]]


def _draft():
    """The draft, three packs of 14: each pick's pack (the cards it shows, the
    one taken first) and the card taken; the picks are the shared demo draft's."""
    taken = _demo_data.picks()
    others = [cat_id for cat_id in sorted(CARDS) if cat_id not in taken]
    draft = []
    for n, cat_id in enumerate(taken):
        left = 14 - n % 14
        shown = [others[(n * 5 + k) % len(others)] for k in range(min(left - 1, 4))]
        draft.append(((cat_id, *shown), cat_id))
    return draft


DRAFT = _draft()
SHOWN_PICKS = 5  # draft events printed one by one; the rest are counted
PICKS_BEFORE_START = 3  # picks already made when the companion starts
DECK = [{"CatalogID": cat_id, "Name": CARDS[cat_id], "Count": count}
        for cat_id, count in ((_c(1), 2), (_c(6), 1), (_c(7), 2), (_c(8), 1), (_c(9), 2), (_c(12), 2))]

MATCHES = {  # match identifier -> opponent
    "1f6c2d84-9a7b-4e15-b3c0-5d8e7f9a0b21": OPPONENTS[0],
    "8e3a5b17-2c4d-4f60-9e81-a7b6c5d4e3f2": OPPONENTS[1],
}
ENDING_MATCH = "1f6c2d84-9a7b-4e15-b3c0-5d8e7f9a0b21"
BOB_CASTS = _demo_data.OPPONENT_NAMES[:4]  # two a turn, in the match that ends
GAME_RESULT = f"{PLAYER} wins the game"


def say(*parts):
    # One write per line, so lines from other threads never land inside it.
    print(" ".join(["[demo:watchers]", *map(str, parts)]), flush=True)


# ------------------------------------------------------------ the game client

def _text_log(*lines):
    path = paths.text_log_path()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    stamp = time.strftime("%Y-%m-%d %H:%M:%S")
    with open(path, "a", encoding="utf-8", newline="") as f:
        for line in lines:
            f.write(f"{stamp} [INF] {line}\r\n")


def _pack_line(pick_no):
    pack, _ = DRAFT[pick_no]
    body = {"DraftToken": DRAFT_TOKEN, "PickNumber": pick_no + 1,
            "PendingPick": {"CardsAvailable": [{"CatalogID": c, "Name": CARDS[c]} for c in pack]}}
    return "Draft pack shown: " + json.dumps(body)


def _pick_line(pick_no):
    _, taken = DRAFT[pick_no]
    body = {"DraftToken": DRAFT_TOKEN, "PickNumber": pick_no + 1,
            "Selections": [{"CatalogID": taken, "IsReservation": False}]}
    return "Draft pick made: " + json.dumps(body)


def _game_state_line(game_id, match_id, turn):
    snapshot = {
        "Turn": turn,
        "Players": [{"Id": 1, "Name": PLAYER, "LibraryCount": 33 - turn, "HandCount": 7 - turn // 2, "Life": 20},
                    {"Id": 2, "Name": OPPONENTS[0], "LibraryCount": 33 - turn, "HandCount": 7, "Life": 20 - 3 * turn}],
        "Cards": [{"Id": 500 + i, "CatalogID": DECK[i]["CatalogID"], "Zone": "Hand", "ActualZone": "Hand",
                   "Owner": 1, "Controller": 1} for i in range(3)],
    }
    return f"Twitch Info|Game Play Status Update game={game_id} match={match_id} {json.dumps(snapshot)}"


def _match_log(uuid, *events):
    directory = paths.game_log_dir()
    os.makedirs(directory, exist_ok=True)
    with open(os.path.join(directory, f"Match_GameLog_{uuid}.dat"), "a", encoding="utf-8") as f:
        for event in events:
            f.write(json.dumps(event) + "\n")


def _client_steps():
    """The game client's writes after the companion started, in order."""
    steps = []
    # The rest of the draft, one pack's picks a step.
    for first, end in ((PICKS_BEFORE_START, 14), (14, 28), (28, len(DRAFT))):
        steps.append(lambda picks=range(first, end): _text_log(*[
            line for n in picks for line in (_pick_line(n), *([_pack_line(n + 1)] if n + 1 < len(DRAFT) else []))]))
    steps.append(lambda: _text_log("Draft complete, moving to deck building"))
    steps.append(lambda: _text_log(f"Deck used by {PLAYER} in game 1: " + json.dumps(DECK)))
    for uuid, opponent in MATCHES.items():
        steps.append(lambda u=uuid, o=opponent: _match_log(u, {"kind": "start", "game": 1, "players": [PLAYER, o]}))
    for turn in (1, 2):
        steps.append(lambda t=turn: (
            [_match_log(u, {"kind": "play", "turn": t, "player": PLAYER, "card": CARDS[DECK[t]["CatalogID"]]})
             for u in MATCHES],
            [_match_log(ENDING_MATCH, {"kind": "play", "turn": t, "player": OPPONENTS[0], "card": card})
             for card in BOB_CASTS[2 * t - 2:2 * t]],
            _text_log(_game_state_line(1, 4242, t))))
    steps.append(lambda: _match_log(ENDING_MATCH, {"kind": "end", "game": 1, "result": GAME_RESULT}))
    steps.append(lambda: _match_log(next(u for u in MATCHES if u != ENDING_MATCH),
                                    {"kind": "play", "turn": 3, "player": OPPONENTS[1], "card": CARDS[_c(11)]}))
    return steps


# ------------------------------------------------------------ section hooks

def attach(host):
    # The draft was already under way when the companion started.
    for pick_no in range(PICKS_BEFORE_START):
        _text_log(_pack_line(pick_no), _pick_line(pick_no))
    _text_log(_pack_line(PICKS_BEFORE_START))
    say(f"text log holds {PICKS_BEFORE_START} picks and the current pack before the watchers start")
    watchers.POLL_INTERVAL = 0.1  # a brisker poll than the client's default, for a short demo
    host.match_watcher = watchers.Watcher(paths.game_log_dir(), host.events)
    host.text_watcher = watchers.MtgoLogWatcher(host.events)
    host.match_watcher.start()
    host.text_watcher.start()


def simulate(host, seconds):
    steps = _client_steps()
    pause = max(seconds, 0.5) / len(steps)
    for step in steps:
        time.sleep(pause)
        step()
        # The next write waits for the watchers to read this one, so the events
        # reach the registry in the client's order however busy the machine is.
        _wait_until_read(host)
    time.sleep(0.4)  # a last poll of both watchers


def _wait_until_read(host, limit=30.0):
    """Until both watchers have read every log to its end (or `limit` seconds)."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline and not _all_read(host):
        time.sleep(0.02)


def _all_read(host):
    def size(path):
        try:
            return os.path.getsize(path)
        except OSError:
            return 0

    if getattr(host.text_watcher, "_offset", 0) < size(paths.text_log_path()):
        return False
    directory = paths.game_log_dir()
    names = os.listdir(directory) if os.path.isdir(directory) else []
    tails = dict(host.match_watcher.tails)
    for name in names:
        path = os.path.join(directory, name)
        tail = tails.get(path)
        if tail is None or getattr(tail, "_offset", 0) < size(path):
            return False
    return True


def _summary(event):
    kind = event.get("kind")
    match = (event.get("match_uuid") or "")[:8]
    if kind in ("match_change", "match_retired"):
        return f"match {match}"
    if kind == "draft_picks_only":
        return f"{len(event['picks'])} picks recovered: {', '.join(CARDS.get(c, str(c)) for c in event['picks'])}"
    if kind == "draft_pack":
        cards = event["data"].get("PendingPick", {}).get("CardsAvailable", [])
        hint = f" (after {event['picks_count_hint']} picks)" if "picks_count_hint" in event else ""
        return f"{len(cards)} cards{hint}"
    if kind == "draft_pick":
        return ", ".join(CARDS.get(s["CatalogID"], "?") for s in event["data"].get("Selections", []))
    if kind == "deck_used":
        return f"{event['username']}, game {event['game_id']}, {len(event['deck'])} rows"
    if kind == "game_state":
        players = event["data"].get("Players", [])
        return f"game {event['game_id']} turn {event['data'].get('Turn')}: " + \
            ", ".join(f"{p['Name']} {p['Life']} life" for p in players)
    if kind == "end":
        return f"match {match}: {event.get('result')}"
    if kind in ("start", "play"):
        return f"match {match}: " + (event.get("card") or " vs ".join(event.get("players", [])))
    return ""


def _pick_number(event):
    if event.get("kind") in ("draft_pack", "draft_pick"):
        return event["data"].get("PickNumber") or 0
    return 0


def on_event(host, event):
    n = _pick_number(event)
    if n == len(DRAFT) and event.get("kind") == "draft_pick":
        say(f"draft: {len(DRAFT)} picks made, the last {_summary(event)}")
    elif n <= SHOWN_PICKS:
        say(f"event {event.get('kind')}", _summary(event))


def finish(host):
    counts = {}
    for event in host.received:
        counts[event.get("kind")] = counts.get(event.get("kind"), 0) + 1
    say("events by kind:", ", ".join(f"{k} {n}" for k, n in counts.items()))
    results = [e.get("result") for e in host.received if e.get("kind") == "end"]
    say("games ended:", "; ".join(results) if results else "none")
