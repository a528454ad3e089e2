"""The demo's share of the bridge services: what the dashboard shows for a
constructed session. The host's registry follows the simulated limited draft,
whose deck no constructed archetype matches, so this section also builds the
bridge a constructed session would have: the game record store and a
constructed deck as its deck state. Through it the section prints the
dashboard overview (get_overview_stats) and the sideboard guide against a few
opposing archetypes (get_sideboard_guide)."""
import json
import sys

from service.routebook import DeckState

PROWESS_MAIN = [("Sparkwing Courier", 4), ("Tidewhisper Adept", 4), ("Deepcurrent Study", 3),
                ("Wavecrest Denial", 2), ("Searing Bolt", 2), ("Island", 12), ("Mountain", 8)]
PROWESS_SIDE = [("Frostbind", 3), ("Searing Bolt", 2), ("Veilstep Rogue", 2)]
OPPOSING = ["Gruul Stompy", "Azorius Control", "Dimir Faeries", "Unknown"]
# The overview's list-valued keys, left out of its one-line summary.
OVERVIEW_LISTS = ("daily_series", "top_decks", "recent_matches")


def say(*parts):
    # One write per line, newline included, so no other thread's output lands inside it.
    sys.stdout.write(" ".join(["[demo:api-services]", *map(str, parts)]) + "\n")
    sys.stdout.flush()


def rows(cards):
    return [{"name": name, "count": count} for name, count in cards]


def swaps(cards):
    return ", ".join(f"{row['count']} {row['name']}" for row in cards) or "nothing"


def show_overview(bridge):
    overview_stats = getattr(bridge, "get_overview_stats", None)
    if overview_stats is None:
        say("overview: this bridge does not serve get_overview_stats")
        return
    overview = overview_stats("all")
    say("overview:", json.dumps({k: v for k, v in overview.items() if k not in OVERVIEW_LISTS}, ensure_ascii=False))


def show_guide(bridge, opposing):
    result = bridge.get_sideboard_guide(opposing)
    if not result["available"]:
        deck = f" ({result['your_archetype']}, {result['your_format']})" if "your_format" in result else ""
        say(f"guide vs {opposing}{deck}: unavailable, {result['reason']}")
        return
    guide = result["guide"]
    say(f"guide vs {opposing} ({guide['your_archetype']}, {guide['your_format']}):",
        f"in {swaps(guide['in'])}; out {swaps(guide['out'])}")
    for note in guide["notes"]:
        say("  note:", note)


def finish(host):
    from service.api import Api
    live = getattr(host, "bridge", None)
    if live is not None:
        say("the live match (the draft's deck):")
        show_guide(live, OPPOSING[0])
    deck = DeckState("Izzet Prowess", main=rows(PROWESS_MAIN), side=rows(PROWESS_SIDE))
    bridge = Api(deck_state=deck, matchup_store=getattr(host, "matchup_store", None),
                 config=getattr(host, "settings", None))
    say("a constructed session:")
    show_overview(bridge)
    for opposing in OPPOSING:
        show_guide(bridge, opposing)
    say(f"the match records the user's deck as {getattr(deck, 'your_archetype', None)}"
        f" ({getattr(deck, 'your_format', None)})")
