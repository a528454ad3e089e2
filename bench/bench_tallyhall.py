"""Benchmarks of the game record store against Python's json, measured in the
same run. Run after a build:

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_tallyhall.py

Targets: record_game into a full store (5,000 records, the file write
included) takes at most a quarter of one json.dumps(document, indent=2,
ensure_ascii=False) of the same document; overview() and aggregate() each
take less than one json.dumps of the record list.
"""
import json
import random
import statistics
import tempfile
import time
from datetime import datetime, timedelta, timezone

from service import tallyhall

DECKS = ["Izzet Prowess", "Gruul Stompy", "Azorius Control", "Rakdos Midrange", "Mono-Green Ramp",
         "Dimir Faeries", "Mono-Red Burn", "Golgari Food", "Boros Heroic", "Jeskai Ascendancy"]
FORMATS = ["Modern", "Pioneer", "Pauper", "Legacy"]


def full_history(count):
    rng = random.Random(7)
    now = datetime.now(timezone.utc)
    games = []
    for n in range(count):
        date = now - timedelta(seconds=(count - n) * 3000 + rng.randrange(1000))
        games.append({
            "date": date.isoformat(),
            "match_uuid": f"{rng.getrandbits(128):032x}",
            "game_index": n % 3 + 1,
            "your_archetype": rng.choice(DECKS),
            "your_format": rng.choice(FORMATS),
            "opp_archetype": rng.choice(DECKS + ["Unknown"]),
            "opp_name": rng.choice(["Ørjan", "mtg_fan_42", "Zoë", "", "RedDeckWins"]),
            "result": rng.choice(["win", "loss"]),
        })
    return games


def median_seconds(fn, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    with tempfile.TemporaryDirectory() as root:
        store = tallyhall.MatchupStore(root)
        store._games.extend(full_history(tallyhall.MAX_GAMES))
        store._save_locked()
        counter = iter(range(10 ** 9))

        def record():
            store.record_game(your_archetype="Izzet Prowess", your_format="Modern",
                              opp_archetype="Gruul Stompy", result="win",
                              match_uuid="bench", game_index=next(counter), opp_name="Ørjan")

        def document():
            return {"version": "1.0", "updated_at": datetime.now(timezone.utc).isoformat(),
                    "games": store._games}

        record()
        assert store.total_games() == tallyhall.MAX_GAMES
        t_record = median_seconds(record, 60)
        t_dumps_indent = median_seconds(lambda: json.dumps(document(), indent=2, ensure_ascii=False), 15)
        t_dumps_list = median_seconds(lambda: json.dumps(store._games), 30)
        t_overview = median_seconds(store.overview, 30)
        t_overview_30d = median_seconds(lambda: store.overview(window="30d"), 30)
        t_aggregate = median_seconds(store.aggregate, 30)

    def line(name, t, base, base_name, target):
        ratio = t / base
        verdict = "ok" if ratio <= target else "TOO SLOW"
        print(f"{name:<34} {t * 1e3:8.3f} ms  / {base_name:<34} {base * 1e3:8.3f} ms"
              f"  = {ratio:6.3f}  (target <= {target}) {verdict}")

    print(f"store of {tallyhall.MAX_GAMES} records")
    line("record_game (file write included)", t_record, t_dumps_indent, "json.dumps(doc, indent=2)", 0.25)
    line("overview()", t_overview, t_dumps_list, "json.dumps(games)", 1.0)
    line("overview(window='30d')", t_overview_30d, t_dumps_list, "json.dumps(games)", 1.0)
    line("aggregate()", t_aggregate, t_dumps_list, "json.dumps(games)", 1.0)


if __name__ == "__main__":
    main()
