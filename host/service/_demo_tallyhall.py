"""The demo's share of the game record store: every finished game of the
simulated client is recorded (each end-of-game line twice, as the game client
may write it twice), and at the end the dashboard's overview and matchup rows
are printed. Without end-of-game events it records a few made-up games."""
import json

from service import paths

TERMINAL = ("has conceded", "wins the game", "loses the game", "has lost the game")
OPPONENTS = ["Gruul Stompy", "Azorius Control", "Mono-Red Burn"]


def say(*parts):
    # One write per line, so lines from other threads never land inside it.
    print(" ".join(["[tallyhall]", *map(str, parts)]), flush=True)


def attach(host):
    from service.tallyhall import MatchupStore
    root = getattr(host, "root", None)
    base_dir = f"{root}/config" if root else paths._user_config_dir()
    host.matchup_store = MatchupStore(base_dir=base_dir)
    host.tallyhall_games = {}  # match -> games ended so far
    host.tallyhall_player = getattr(host, "username", None)
    say("record file:", host.matchup_store.path)


def _winner_is_player(host, text):
    """Whether the local player won, from a line such as "Alice wins the game"."""
    for verb in TERMINAL:
        if verb in text.lower():
            name = text[:text.lower().index(verb)].strip()
            if host.tallyhall_player is None:
                host.tallyhall_player = name  # the demo plays as the first player named
            player_named = name == host.tallyhall_player
            return player_named if verb == "wins the game" else not player_named
    return None


def on_event(host, event):
    if not isinstance(event, dict) or event.get("kind") != "end":
        return
    text = event.get("result") or ""
    won = _winner_is_player(host, text)
    if won is None:
        return
    match = event.get("match_uuid") or ""
    index = host.tallyhall_games.get(match, 0) + 1
    host.tallyhall_games[match] = index
    _record(host, match, index, "win" if won else "loss", OPPONENTS[len(host.tallyhall_games) % 3])


def _record(host, match, index, result, opponent):
    store = host.matchup_store
    before = store.total_games()
    for _ in range(2):  # the same end-of-game line, seen twice
        store.record_game(your_archetype="Izzet Prowess", your_format="Modern", opp_archetype=opponent,
                          result=result, match_uuid=match, game_index=index, opp_name="Opponent")
    say(f"match {match} game {index}: {result} vs {opponent}, reported twice, "
        f"stored {store.total_games() - before}; stored games: {store.total_games()}")


def finish(host):
    store = host.matchup_store
    if not host.tallyhall_games:
        say("no end-of-game events arrived; recording made-up games")
        made_up = [("demo-match-1", ["win", "loss", "win"], "Gruul Stompy"),
                   ("demo-match-2", ["loss", "loss"], "Mono-Red Burn"),
                   ("demo-match-3", ["win", "win"], "Gruul Stompy")]
        for match, results, opponent in made_up:
            for index, result in enumerate(results, 1):
                _record(host, match, index, result, opponent)
    overview = store.overview(window="all", daily_window=7)
    say("overview:", json.dumps({k: v for k, v in overview.items() if k not in ("daily_series", "recent_matches")},
                                ensure_ascii=False))
    say("daily series:", ", ".join(f"{d['date']}: {d['wins']}/{d['games']}" for d in overview["daily_series"]))
    for row in store.aggregate(your_format="", your_archetype=""):
        say(f"matchup {row['your_archetype']} vs {row['opp_archetype']} ({row['your_format']}): "
            f"{row['wins']}-{row['losses']}, win rate {row['win_rate']:.3f}")
