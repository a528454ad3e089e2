"""Demo section of the sideboard planner: after game one, the advice for the
demo deck against what the opponent cast, as the bridge's limited path asks
for it (colour pairs from infer_pairs, then the per-pair ratings tables)."""
from service import _demo_data


def _say(*parts):
    print("[swapwise]", *parts, flush=True)


def _card(summary):
    return f"{summary['name']} ({summary['count']}x {summary['cost'] or 'no cost'})"


def finish(host):
    from service import swapwise

    main, side, plays = _demo_data.main_deck(), _demo_data.sideboard(), _demo_data.opponent_plays()
    mine, theirs = swapwise.infer_pairs(main, plays)
    tables = _demo_data.pair_ratings()
    _say(f"colour pairs: you {mine or '?'}, opponent {theirs or '?'}")
    advice = swapwise.suggest_sideboard(main, side, plays, _demo_data.ratings(),
                                        my_arch_ratings=tables.get(mine), opp_arch_ratings=tables.get(theirs))
    if not advice:
        _say("no advice: the main deck is empty")
        return
    c = advice["opponent_summary"]
    _say(f"opponent: {advice['opponent_archetype']} — {c['cards_observed']} cards seen, "
         f"average mana value {c.get('avg_cmc')}, creature ratio {c.get('creature_ratio')}, "
         f"colours {c.get('top_colors') or '?'}")
    if advice["plan"]:
        _say(f"plan: {advice['plan']['role']} — {advice['plan']['line']}")
        if advice["plan"]["play_draw"]:
            _say(f"      {advice['plan']['play_draw']}")
    for threat in advice["expect"]:
        _say(f"expect: {threat['name']} (GIH WR {threat['gih_wr']}, {threat['rarity'] or '?'})")
    for kind in ("swaps", "close_calls"):
        for swap in advice[kind]:
            _say(f"{'swap' if kind == 'swaps' else 'close call'}: out {_card(swap['out'])}, "
                 f"in {_card(swap['in'])}, {swap['delta']:+.2f} — {swap['reason']}")
    for dead in advice["dead_cards"]:
        _say(f"dead card: {dead['card']['name']} — {dead['reason']}")
    for note in advice["notes"]:
        _say(f"note: {note}")
