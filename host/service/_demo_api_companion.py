"""The demo's run of the whole companion through the host's one bridge: the
draft the watchers followed into the registry gives the suggested deck and its
paste-ready text; the games played are in the record store; sideboard advice
comes for the limited match and for a constructed match whose format the game
client's window title names; and the dashboard overview sums it up."""
import sys

from service import _demo_data, _demo_fieldlens, fieldlens, win32
from service.routebook import DeckState

PLAYER = "Alice"
CLIENT_WINDOW = (0x0E1A, 4242, "Magic: The Gathering Online · Modern League")
CONSTRUCTED_MATCH = "c0a5e2f1-6b7d-4c3e-9f80-1a2b3c4d5e6f"
CONSTRUCTED_OPPONENT = "Dmitri"
BOROS_MAIN = [("Cinder Whelp", 4), ("Ashfield Raider", 4), ("Emberline Lancer", 3), ("Banner of Embers", 4),
              ("Dawnrail Squire", 4), ("Searing Bolt", 4), ("Battle Fervor", 2), ("Sunforge Paladin", 4),
              ("Shieldwall Recruit", 4), ("Kilnheart Shaman", 3), ("Radiant Verdict", 2),
              ("Mountain", 12), ("Plains", 8), ("Emberfield Crossing", 2)]
BOROS_SIDE = [("Shatterclap", 2), ("Hallowed Bulwark", 2), ("Ashstorm", 2), ("Purging Light", 3), ("Molten Verdict", 2)]
# The constructed match's games: (game number, result, opponent's archetype).
CONSTRUCTED_GAMES = [(1, "loss", "Dimir Control"), (2, "win", "Dimir Control")]
PASTE_LINES_SHOWN = 4


def say(*parts):
    # One write per line, newline included, so no other thread's output lands inside it.
    sys.stdout.write(" ".join(["[demo:companion]", *map(str, parts)]) + "\n")
    sys.stdout.flush()


def _rows(cards):
    ids = _demo_data._ids()
    return [{"cat_id": ids[name], "name": name, "count": count} for name, count in cards]


def attach(host):
    # The bridge is built before the record store (module order): hand it over.
    if getattr(host.bridge, "_matchup_store", None) is None:
        host.bridge._matchup_store = getattr(host, "matchup_store", None)


def show_deck_suggestion(host):
    state = host.routebook.active
    if state is not None:
        say(f"the registry followed the draft: {len(state.draft_picks_made)} picks of set {state.draft_set or '?'}")
    deck = host.bridge.get_deck_suggestion()
    if not deck:
        say("suggested deck: none")
        return
    lines = deck["text"].split("\n")
    say(f"suggested deck: {deck['colors']}, {deck['main_count']} spells and {deck['lands_count']} lands,",
        f"{deck['side_count']} in the sideboard; paste-ready text of {len(lines)} lines begins:")
    for line in lines[:PASTE_LINES_SHOWN]:
        say("    " + line)


def _advice_lines(advice):
    """The advice's lines as the sideboard view shows them, shortened."""
    opponent = advice.get("opp_label") or advice.get("opponent_archetype") or "?"
    plan = advice.get("plan") or {}
    yield f"opponent {opponent}" + (f" in {advice['format']}" if "format" in advice else "") + \
        (f"; plan: {plan['role']}" if plan.get("role") else "")
    swaps = advice.get("swaps") or advice.get("close_calls") or []
    for swap in swaps[:3]:
        yield f"  swap: out {swap['out']['name']}, in {swap['in']['name']} ({swap['delta']:+.2f})"
    if not swaps:
        yield "  no swaps: the main deck stays"
    if advice.get("expect"):
        yield "  expect: " + ", ".join(threat["name"] for threat in advice["expect"])
    if advice.get("expect_side"):
        yield "  from their sideboard: " + ", ".join(f"{card['c']} {card['name']}" for card in advice["expect_side"])


def show_sideboard(host, title):
    advice = host.bridge.get_sideboard_suggestion()
    if not advice:
        say(f"{title}: no advice")
        return
    for n, line in enumerate(_advice_lines(advice)):
        say(f"{title}: {line}" if n == 0 else line)


def play_constructed(host):
    """A constructed match joins the registry, its games are recorded, and
    its sideboard advice is asked for with the archetype index on the local
    backend; then it is retired and the match before is the active one."""
    routebook, store = host.routebook, host.matchup_store
    state = DeckState("Boros Blitz", opponent_name=CONSTRUCTED_OPPONENT, main=_rows(BOROS_MAIN),
                      side=_rows(BOROS_SIDE), local_player=PLAYER)
    state.opp_played_cards = [dict(cast) for cast in _demo_fieldlens.OPPONENT_CASTS]
    before = routebook.active_uuid
    routebook.add_match(CONSTRUCTED_MATCH, state)
    for game, result, opposing in CONSTRUCTED_GAMES:
        store.record_game(your_archetype="Boros Blitz", your_format="Modern", opp_archetype=opposing,
                          result=result, match_uuid=CONSTRUCTED_MATCH, game_index=game,
                          opp_name=CONSTRUCTED_OPPONENT)
    say(f"constructed match vs {CONSTRUCTED_OPPONENT} ({sum(c for _, c in BOROS_MAIN)} cards):",
        ", ".join(f"game {g} {r}" for g, r, _ in CONSTRUCTED_GAMES), f"recorded; stored games: {store.total_games()}")
    server = _demo_fieldlens._serve(_demo_fieldlens.INDEX)
    saved = fieldlens.INDEX_URL, win32.mtgo_window
    fieldlens.INDEX_URL = f"http://127.0.0.1:{server.server_address[1]}/api/archetype-index/{{fmt}}"
    win32.mtgo_window = CLIENT_WINDOW
    try:
        show_sideboard(host, f"constructed advice (window {CLIENT_WINDOW[2]!r})")
    finally:
        fieldlens.INDEX_URL, win32.mtgo_window = saved
        server.shutdown()
        server.server_close()
        routebook.on_event({"kind": "match_retired", "match_uuid": CONSTRUCTED_MATCH})
        routebook.set_active(before)


def show_overview(host):
    overview = host.bridge.get_overview_stats("all")
    streak = overview.get("current_streak") or {}
    say(f"dashboard: {overview['total_games']} games, {overview['window_wins']}-{overview['window_losses']},",
        f"matches {overview['match_wins']}-{overview['match_losses']}, streak {streak.get('kind')}{streak.get('count')};",
        "decks:", ", ".join(f"{d['archetype']} ({d['format']}) {d['wins']}-{d['losses']}" for d in overview["top_decks"]))


def finish(host):
    show_deck_suggestion(host)
    games = sum(host.tallyhall_games.values()) if getattr(host, "tallyhall_games", None) else 0
    say(f"limited games played and recorded: {games}")
    show_sideboard(host, "limited advice")
    play_constructed(host)
    show_overview(host)
