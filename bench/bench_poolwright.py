"""Cost of suggest_deck for a 45-pick draft with per-pair ratings for all ten
color pairs, against the 45 card-index lookups it must make, measured in the
same run. Prints the ratio; the deck builder aims at ten or less. Then the
cost for 5,000 and 50,000 distinct cards beside building their rows alone:
growing as n log n, the two ratios are alike (a quadratic step makes it 100).

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_poolwright.py
"""
import time

from service import _demo_data, poolwright, quillbook


def draft_of_45():
    picks = _demo_data.picks()
    extra = [cid for cid in quillbook._quillbook if cid not in picks]
    return picks + extra[: 45 - len(picks)]


def best_time(fn, rounds=7, number=2000):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        for _ in range(number):
            fn()
        best = min(best, (time.perf_counter() - start) / number)
    return best


def main():
    picks = draft_of_45()
    ratings = _demo_data.ratings()
    pairs = dict(_demo_data.pair_ratings())
    assert len(picks) == 45 and len(pairs) == 10
    lookup = quillbook.lookup_local

    def lookups():
        for cid in picks:
            lookup(cid)

    def suggestion():
        poolwright.suggest_deck(picks, ratings, pairs)

    assert poolwright.suggest_deck(picks, ratings, pairs) is not None
    base = best_time(lookups)
    cost = best_time(suggestion)
    print(f"45 lookup_local calls: {base * 1e6:8.2f} us")
    print(f"suggest_deck:          {cost * 1e6:8.2f} us")
    print(f"ratio: {cost / base:.2f} (target: 10 or less)")


def distinct_cards(n):
    """n distinct white and blue cards, each rated, behind their own card index."""
    records = {10**6 + i: {"name": f"Distinct card {i}", "cmc": 1 + i % 6, "colors": "WU"[i % 2],
                           "mana_cost": "{%s}" % "WU"[i % 2], "is_creature": i % 3 != 0, "is_land": False}
               for i in range(n)}
    ratings = {"cards": {r["name"]: {"gih_wr": 0.4 + 0.00001 * ((i * 7919) % 20000)}
                         for i, r in enumerate(records.values())}}
    return list(records), ratings, records.get


def scaling():
    """The suggestion for 5,000 and 50,000 distinct cards, beside the baseline
    of building one row dictionary per card in Python, which grows faster than
    n once the rows no longer fit the processor's caches."""
    costs, base = {}, {}
    saved = poolwright.lookup_local
    try:
        for n in (5000, 50000):
            picks, ratings, lookup = distinct_cards(n)
            records = [lookup(cid) for cid in picks]
            rates = ratings["cards"]
            poolwright.lookup_local = lookup
            number = max(1, 20000 // n)
            base[n] = best_time(lambda: [dict(r, count=1, wr=rates[r["name"]]["gih_wr"]) for r in records],
                                rounds=5, number=number)
            costs[n] = best_time(lambda: poolwright.suggest_deck(picks, ratings), rounds=5, number=number)
            print(f"suggest_deck, {n:6d} distinct cards: {costs[n] * 1e3:8.2f} ms "
                  f"(row dictionaries alone: {base[n] * 1e3:.2f} ms)")
    finally:
        poolwright.lookup_local = saved
    print(f"ratio 50,000 / 5,000: {costs[50000] / costs[5000]:.1f}, "
          f"row dictionaries alone: {base[50000] / base[5000]:.1f} (a quadratic step would make it 100)")


if __name__ == "__main__":
    main()
    scaling()
