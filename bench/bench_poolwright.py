"""Cost of suggest_deck for a 45-pick draft with per-pair ratings for all ten
colour pairs, against the 45 card-index lookups it must make, measured in the
same run. Prints the ratio; the deck builder aims at ten or less.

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


if __name__ == "__main__":
    main()
