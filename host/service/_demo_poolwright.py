"""Demo section of the limited deck suggestion: builds the suggested deck from
the demo draft's picks with the set's ratings and the per-pair tables, and
prints its paste-ready text and notes, as the suggested-deck window shows them."""
from service import _demo_data, poolwright


def say(*parts):
    print("[poolwright]", *parts, flush=True)


def finish(host):
    pairs = {pair: table for pair, table in _demo_data.pair_ratings().items()}
    deck = poolwright.suggest_deck(_demo_data.picks(), _demo_data.ratings(), pairs)
    if deck is None:
        say("no deck can be built from the draft")
        return
    say(f"suggested deck: {deck['colors']}, {deck['main_count']} spells, {deck['lands_count']} lands, "
        f"{deck['creature_count']} creatures, {deck['interaction_count']} interaction, "
        f"score {deck['score']:.3f}")
    if deck["splash"]:
        cards = ", ".join(f"{c['name']} ({c['wr']:.3f})" for c in deck["splash"]["cards"])
        say(f"splash {deck['splash']['color']}: {cards}")
    for note in deck["notes"]:
        say("note:", note)
    say("paste-ready text:")
    for line in poolwright.format_deck_text(deck).split("\n"):
        print("    " + line, flush=True)
