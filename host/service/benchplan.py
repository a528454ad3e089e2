"""Stand-in for the host's constructed sideboard advisor: hand-written plans
per format and opposing archetype, read from a small JSON file shipped beside
this module.

data/benchplans.json maps a format's name to the opposing archetypes it has
plans for; a plan names the cards to bring in, the cards to take out and a
few notes. Tests and the stand-in host can point `PLANS_FILE` elsewhere.
"""
import json
import os

PLANS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "benchplans.json")


def _counts(rows):
    counts = {}
    for row in rows:
        counts[row["name"]] = counts.get(row["name"], 0) + int(row.get("count") or 0)
    return counts


def suggest_benchplan(main, side, opp_archetype, your_format=None):
    """The plan against `opp_archetype` in `your_format`, cut to the cards the
    deck holds: {"available": True, "in": [...], "out": [...], "notes": [...]},
    each swap row {"name", "count"}. Without plans for the format the answer is
    {"available": False, "reason": "unsupported_format"}; without a plan
    against that archetype, reason "no_plan". A missing file raises OSError."""
    with open(PLANS_FILE, encoding="utf-8") as f:
        plans = json.load(f)
    if your_format not in plans:
        return {"available": False, "reason": "unsupported_format"}
    plan = plans[your_format].get(opp_archetype)
    if plan is None:
        return {"available": False, "reason": "no_plan"}
    in_side, in_main = _counts(side), _counts(main)
    return {
        "available": True,
        "in": [{"name": name, "count": min(count, in_side[name])}
               for name, count in plan["in"] if in_side.get(name)],
        "out": [{"name": name, "count": min(count, in_main[name])}
                for name, count in plan["out"] if in_main.get(name)],
        "notes": list(plan.get("notes") or []),
    }
