"""The demo's made-up draft: ratings of the set, the picks of one draft, the
deck built from it and what the opponent cast. Shared by the demo sections."""
import json
import os

from service import quillbook

_DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
SET_CODE = "VLS"


def ratings():
    """The whole-set ratings table: {"cards": {name: row}}."""
    with open(os.path.join(_DATA, "ratings.json"), encoding="utf-8") as f:
        return {"cards": json.load(f)["cards"]}


def pair_ratings():
    """Per colour pair ratings tables: {"WU": {"archetype", "cards"}, ...}."""
    with open(os.path.join(_DATA, "ratings.json"), encoding="utf-8") as f:
        return json.load(f)["by_pair"]


def _ids():
    return {rec["name"]: cid for cid, rec in quillbook._quillbook.items()}


# A black-red drafter's 42 picks, by name, in pick order.
PICK_NAMES = [
    "Pyrewing Dragon", "Searing Bolt", "Hollowing Curse", "Kilnheart Shaman", "Withering Gloom",
    "Ashmaw Reaver", "Emberline Lancer", "Ossuary Brute", "Duskfang Bat", "Molten Verdict",
    "Final Whisper", "Magmaback Ox", "Skyhollow Courier", "Reefwatch Sentry", "Plains",
    "Widowshade Assassin", "Ashfield Raider", "Gravemoss Rat", "Nightmarket Fence", "Ridgeline Giant",
    "Cryptborn Thrall", "Forgeborn Brawler", "Battle Fervor", "Barrowfield Ghoul", "Siphon Vigor",
    "Cinder Whelp", "Marrow Collector", "Furnace Colossus", "Sparkfist Duelist", "Thornwood Scout",
    "Lich of the Lowfen", "Grave Bargain", "Emberline Lancer", "Duskfang Bat", "Scrapheap Golem",
    "Tidal Rebuke", "Gravemoss Rat", "Shatterclap", "Briarback Boar", "Ashstorm",
    "Runed Warblade", "Clockwork Sentinel",
]


def picks():
    """The draft's picks as catalogue ids."""
    ids = _ids()
    return [ids[name] for name in PICK_NAMES]


def deck_row(name, count):
    rec = quillbook.lookup_by_name(name)
    cid = _ids()[name]
    return {"cat_id": cid, "name": name, "count": count, "colors": rec["colors"], "mana_cost": rec["mana_cost"]}


MAIN_NAMES = [
    ("Pyrewing Dragon", 1), ("Searing Bolt", 1), ("Hollowing Curse", 1), ("Kilnheart Shaman", 1),
    ("Withering Gloom", 1), ("Ashmaw Reaver", 1), ("Emberline Lancer", 2), ("Ossuary Brute", 1),
    ("Duskfang Bat", 2), ("Molten Verdict", 1), ("Final Whisper", 1), ("Magmaback Ox", 1),
    ("Widowshade Assassin", 1), ("Ashfield Raider", 1), ("Gravemoss Rat", 2), ("Nightmarket Fence", 1),
    ("Ridgeline Giant", 1), ("Lich of the Lowfen", 1), ("Sparkfist Duelist", 1), ("Cryptborn Thrall", 1),
    ("Mountain", 8), ("Swamp", 9),
]
SIDE_NAMES = [
    ("Shatterclap", 1), ("Ashstorm", 1), ("Battle Fervor", 1), ("Siphon Vigor", 1), ("Cinder Whelp", 1),
    ("Marrow Collector", 1), ("Furnace Colossus", 1), ("Grave Bargain", 1), ("Barrowfield Ghoul", 1),
    ("Forgeborn Brawler", 1), ("Runed Warblade", 1), ("Thornwood Scout", 1), ("Tidal Rebuke", 1),
    ("Scrapheap Golem", 1), ("Clockwork Sentinel", 1),
]
# What a white-blue flier opponent cast in game one, one row per cast.
OPPONENT_NAMES = [
    "Skyhollow Courier", "Tidepool Sprite", "Cloudreader Owl", "Gleamwing Griffin", "Quiet Refusal",
    "Skyward Tribunal", "Radiant Verdict", "Stormglass Drake", "Tidal Rebuke", "Skyhollow Courier",
    "Sunforge Paladin", "Lantern Acolyte",
]


def main_deck():
    return [deck_row(n, c) for n, c in MAIN_NAMES]


def sideboard():
    return [deck_row(n, c) for n, c in SIDE_NAMES]


def opponent_plays():
    out = []
    for name in OPPONENT_NAMES:
        rec = quillbook.lookup_by_name(name)
        out.append({"cat_id": _ids()[name], "name": name, "colors": rec["colors"]})
    return out
