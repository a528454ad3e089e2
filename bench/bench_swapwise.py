"""Benchmark of service.swapwise.suggest_sideboard against the card-index and
rules-text calls it cannot avoid, measured in the same run.

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_swapwise.py

The deck: 40 cards (23 spells in 20 rows, 17 basic lands), a 15-card
sideboard, 12 observed opponent casts, the set's ratings and both players'
color-pair tables. The baseline makes one card-index lookup per row and cast
and the one prefetch and one rules-text read of all names; the advisor may
cost at most ten times that.
"""
import statistics
import time

from service import _demo_data, quillbook, rulesleaf, swapwise

LIMIT = 10.0


def _inputs():
    main, side, plays = _demo_data.main_deck(), _demo_data.sideboard(), _demo_data.opponent_plays()
    assert sum(r["count"] for r in main) == 40 and sum(r["count"] for r in side) == 15 and len(plays) == 12
    tables = _demo_data.pair_ratings()
    mine, theirs = swapwise.infer_pairs(main, plays)
    return main, side, plays, _demo_data.ratings(), tables[mine], tables[theirs]


def _baseline(main, side, plays):
    names = [r.get("name") or "" for r in main + side + plays]
    for r in main + side + plays:
        quillbook.lookup_local(int(r["cat_id"]))
    rulesleaf.prefetch_async(names)
    rulesleaf.get_cached_meta(names)


def _per_call(fn, rounds=7, calls=300):
    best = []
    for _ in range(rounds):
        start = time.perf_counter()
        for _ in range(calls):
            fn()
        best.append((time.perf_counter() - start) / calls)
    return min(best), statistics.median(best)


def main():
    main_deck, side, plays, ratings, my_table, opp_table = _inputs()
    advice = swapwise.suggest_sideboard(main_deck, side, plays, ratings, my_table, opp_table)
    assert advice and advice["plan"] is not None
    base_min, base_med = _per_call(lambda: _baseline(main_deck, side, plays))
    sugg_min, sugg_med = _per_call(
        lambda: swapwise.suggest_sideboard(main_deck, side, plays, ratings, my_table, opp_table))
    ratio = sugg_min / base_min
    print(f"card-index and rules-text calls: {base_min * 1e6:8.1f} us (median {base_med * 1e6:.1f})")
    print(f"suggest_sideboard:               {sugg_min * 1e6:8.1f} us (median {sugg_med * 1e6:.1f})")
    print(f"ratio: {ratio:.2f} (limit {LIMIT:.0f}) -> {'ok' if ratio <= LIMIT else 'TOO SLOW'}")
    return 0 if ratio <= LIMIT else 1


if __name__ == "__main__":
    raise SystemExit(main())
