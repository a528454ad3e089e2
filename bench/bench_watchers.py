"""Benchmarks of the game-log watchers, each against a baseline measured in
the same run (the ratio is the result, not the time):

  replay      the start-up replay of a 16,000,000-byte window of a realistic
              text log, against the same replay written in Python (goal: at
              least 5 times faster), and against reading and decoding the
              window alone (goal: <= 2). The replay written in Python is
              timed with the stand-in's patterns and, for reference, with the
              same patterns written plainly. Runs alternate, best of each.
  replay-mem  the replay's peak memory growth, against the window's size.
              Goal: <= 2.
  match-log   one match-log cycle over 5,000 old logs and 2 live ones,
              against glob.glob + os.path.getmtime over the same directory.
              Goal: <= 0.5 (wall time; processor time is printed too).

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_watchers.py
"""
import contextlib
import glob
import io
import json
import os
import queue
import random
import re
import subprocess
import sys
import tempfile
import time

import service.watchers as watchers

WINDOW = 16_000_000
REPEATS = 5


def best_of(fn, repeats=REPEATS):
    best = float("inf")
    for _ in range(repeats):
        t0 = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - t0)
    return best


def cpu_per_run(fn, repeats):
    """Processor time of the whole process per run, every thread counted."""
    t0 = time.process_time()
    for _ in range(repeats):
        fn()
    return (time.process_time() - t0) / repeats


# ------------------------------------------------------------------ replay

NOISE = [
    "{t} [INF] (UI|Collection) Loaded 1432 collection items in 84 ms from the local cache\n",
    "{t} [INF] (Network) Heartbeat acknowledged by server mtgo-prod-17 after 48 ms; queue depth 0\n",
    "{t} [DBG] (Chat) Channel 'Limited Lobby' user count changed to 5123\n",
    "{t} [INF] (Trade) Bot listing refreshed: 812 offers, 77 wants, next refresh in 300 s\n",
    "{t} [WRN] (Render) Card image cache miss for catalog id 118472, queued download\n",
]


def snapshot(rng, turn):
    cards = [{"Id": 1000 + i, "CatalogID": rng.randrange(100000, 130000), "Zone": rng.choice(["Hand", "Battlefield", "Library", "Graveyard"]),
              "ActualZone": "Battlefield", "Owner": rng.randrange(2), "Controller": rng.randrange(2)} for i in range(40)]
    players = [{"Id": i, "Name": name, "LibraryCount": 40 - turn, "HandCount": 7, "Life": 20 - turn % 7}
               for i, name in enumerate(["Alice", "Bob"])]
    return {"Turn": turn, "Players": players, "Cards": cards}


def realistic_log(path, size):
    """Mostly unmatched lines, a game-state line of several kilobytes every
    few dozen lines, a draft of 45 picks with its packs, and deck lines."""
    rng = random.Random(7)
    out = io.StringIO()
    written, turn, pick_no = 0, 0, 0
    token = "4f1c9a2e-0b7d-4a3c-9e11-2d8f6b5a4c3e"
    while written < size:
        t = f"2026-12-12 14:{rng.randrange(60):02d}:{rng.randrange(60):02d}.{rng.randrange(1000):03d}"
        r = rng.random()
        if r < 0.03:
            turn += 1
            line = (f"{t} [INF] Twitch Info|Game Play Status Update game={turn // 20 + 1} match=4242 "
                    f"{json.dumps(snapshot(rng, turn))}\n")
        elif r < 0.032 and pick_no < 45:
            pick_no += 1
            pending = {"CardsAvailable": [{"CatalogID": rng.randrange(100000, 130000)} for _ in range(15 - pick_no % 15)]}
            line = f"{t} [INF] Draft pack shown: {json.dumps({'DraftToken': token, 'PendingPick': pending})}\n"
            line += (f"{t} [INF] Draft pick made: "
                     f"{json.dumps({'DraftToken': token, 'Selections': [{'CatalogID': rng.randrange(100000, 130000), 'IsReservation': False}]})}\n")
        elif r < 0.0325:
            deck = [{"CatalogID": rng.randrange(100000, 130000), "Count": 1} for _ in range(40)]
            line = f"{t} [INF] Deck used by Alice in game {turn // 20 + 1}: {json.dumps(deck)}\n"
        else:
            line = rng.choice(NOISE).format(t=t)
        out.write(line)
        written += len(line)
    with open(path, "w") as f:
        f.write(out.getvalue())


def read_window(path):
    size = os.path.getsize(path)
    n = min(size, WINDOW)
    with open(path, "rb") as f:
        f.seek(size - n)
        return f.read(n)


def read_and_decode(path):
    """The least any replay must do: read the window and decode it."""
    return read_window(path).decode("utf-8", "replace")


PLAIN_PATTERNS = {
    "GAME_STATE_RE": r"Twitch Info\|Game Play Status Update game=(\d+) match=(\d+) (\{.*\})\s*$",
    "DECK_USED_RE": r"Deck used by (.+?) in game (\d+): (\S.*?)\s*$",
    "DRAFT_PACK_RE": r"Draft pack shown: (\{.*\})\s*$",
    "DRAFT_PICK_RE": r"Draft pick made: (\{.*\})\s*$",
    "DRAFT_DONE_RE": r"Draft complete\b",
}


def python_replay(path, patterns=None):
    """The replay written in Python: the window's lines through the patterns
    in the replay's order, the draft, deck and game state kept as it goes,
    and the events it queues."""
    p = patterns or {name: getattr(watchers, name) for name in PLAIN_PATTERNS}
    game, deck, pack, pick, done = (p["GAME_STATE_RE"].search, p["DECK_USED_RE"].search, p["DRAFT_PACK_RE"].search,
                                    p["DRAFT_PICK_RE"].search, p["DRAFT_DONE_RE"].search)
    parse = watchers._parse_draft_json
    last_game = last_deck = last_pack = last_token = None
    last_pack_pos = last_done_pos = -1
    picks_by_token, last_pack_picks, pos = {}, 0, 0
    for line in read_and_decode(path).splitlines(True):
        line_start, pos = pos, pos + len(line)
        if m := game(line):
            try:
                last_game = (int(m.group(1)), int(m.group(2)), json.loads(m.group(3)))
            except Exception:
                pass
        elif m := deck(line):
            try:
                last_deck = (m.group(1), int(m.group(2)), json.loads(m.group(3)))
            except Exception:
                pass
        elif m := pack(line):
            pp = parse(m.group(1))
            if pp is not None:
                last_pack, last_pack_pos = pp, line_start
                if pp.get("DraftToken"):
                    last_token = pp["DraftToken"]
                    last_pack_picks = len(picks_by_token.setdefault(last_token, []))
        elif m := pick(line):
            pm = parse(m.group(1))
            if pm is not None and pm.get("DraftToken"):
                last_token = pm["DraftToken"]
                picks = picks_by_token.setdefault(last_token, [])
                for s in pm.get("Selections") or []:
                    if not s.get("IsReservation") and s.get("CatalogID") is not None:
                        picks.append(s["CatalogID"])
        elif done(line):
            last_done_pos = line_start
    events = []
    recent = picks_by_token.get(last_token, []) if last_token else []
    if recent:
        events.append({"kind": "draft_picks_only", "token": last_token, "picks": list(recent)})
    if last_deck:
        events.append({"kind": "deck_used", "username": last_deck[0], "game_id": last_deck[1], "deck": last_deck[2]})
    if last_game:
        events.append({"kind": "game_state", "game_id": last_game[0], "match_id": last_game[1], "data": last_game[2]})
    cards_left = len(((last_pack or {}).get("PendingPick") or {}).get("CardsAvailable") or [])
    if last_pack is not None and not last_done_pos > last_pack_pos and not (cards_left <= 1 and len(recent) >= 41):
        events.append({"kind": "draft_pack", "data": last_pack, "picks_count_hint": last_pack_picks})
    if last_done_pos > last_pack_pos and recent:
        events.append({"kind": "draft_done", "replayed": True})
    return events


def replay(path):
    w = watchers.MtgoLogWatcher(queue.Queue())
    with contextlib.redirect_stdout(io.StringIO()):
        w._seek_to_end_of_existing(path)
    return w


def replay_peak_growth(path):
    """Peak memory growth of one replay, measured in a fresh interpreter."""
    # VmHWM, not ru_maxrss: the latter keeps the forking parent's peak.
    code = ("import sys, io, contextlib, queue, service.watchers as w\n"
            "def hwm():\n"
            "    for line in open('/proc/self/status'):\n"
            "        if line.startswith('VmHWM:'): return int(line.split()[1])\n"
            "before = hwm()\n"
            "t = w.MtgoLogWatcher(queue.Queue())\n"
            "with contextlib.redirect_stdout(io.StringIO()): t._seek_to_end_of_existing(sys.argv[1])\n"
            "print(hwm() - before)\n")
    out = subprocess.run([sys.executable, "-c", code, path], capture_output=True, text=True, check=True)
    return int(out.stdout) * 1024


def best_of_alternating(fns, repeats=REPEATS):
    """The best time of each function, the runs taking turns, so that load
    from elsewhere on the machine falls on all of them alike."""
    best = [float("inf")] * len(fns)
    for _ in range(repeats):
        for i, fn in enumerate(fns):
            t0 = time.perf_counter()
            fn()
            best[i] = min(best[i], time.perf_counter() - t0)
    return best


def bench_replay(tmp):
    path = os.path.join(tmp, "mtgo.log")
    realistic_log(path, WINDOW + 2_000_000)
    w = replay(path)
    assert w._offset == os.path.getsize(path)
    events = []
    while not w.queue.empty():
        events.append(w.queue.get())
    assert events == python_replay(path) and events, "the replays disagree"
    plain = {name: re.compile(text) for name, text in PLAIN_PATTERNS.items()}
    ours, in_python, in_python_plain, least = best_of_alternating(
        [lambda: replay(path), lambda: python_replay(path), lambda: python_replay(path, plain),
         lambda: read_and_decode(path)])
    growth = replay_peak_growth(path)
    print(f"replay      in Python {in_python * 1000:8.1f} ms  ours {ours * 1000:8.1f} ms  "
          f"speed-up {in_python / ours:5.1f}  (goal >= 5)")
    print(f"replay      in Python with the plain patterns {in_python_plain * 1000:8.1f} ms  "
          f"speed-up {in_python_plain / ours:5.1f}")
    print(f"replay      read and decode {least * 1000:8.1f} ms  ours {ours * 1000:8.1f} ms  "
          f"ratio {ours / least:5.2f}  (goal <= 2)")
    print(f"replay-mem  peak growth {growth / 1e6:6.1f} MB for a {WINDOW / 1e6:.0f} MB window  "
          f"ratio {growth / WINDOW:5.2f}  (goal <= 2)")
    return in_python / ours >= 5 and ours / least <= 2 and growth / WINDOW <= 2


# ------------------------------------------------------------------ match-log cycle

class _EndCycle(Exception):
    pass


def bench_match_log(tmp):
    d = os.path.join(tmp, "Data")
    os.makedirs(d)
    now = time.time()
    for i in range(5000):
        p = os.path.join(d, f"Match_GameLog_{i:08x}-0000-4000-8000-{i:012x}.dat")
        with open(p, "w") as f:
            f.write('{"kind": "start"}\n')
        os.utime(p, (now - 86400, now - 86400))
    for i in range(2):
        with open(os.path.join(d, f"Match_GameLog_live{i}-aaaa-4000-8000-000000000000.dat"), "w") as f:
            f.write('{"kind": "start"}\n')
    watchers.find_active_watch_dir = lambda: d
    w = watchers.Watcher(d, queue.Queue())
    real_sleep = time.sleep

    def end_cycle(_seconds):
        raise _EndCycle

    def cycle():
        try:
            w.run()
        except _EndCycle:
            pass

    time.sleep = end_cycle
    try:
        cycle()  # opens the two live tails
        assert len(w.tails) == 2
        ours = best_of(cycle, 15)
        ours_cpu = cpu_per_run(cycle, 100)
    finally:
        time.sleep = real_sleep

    def baseline():
        for p in glob.glob(os.path.join(d, watchers.PATTERN)):
            os.path.getmtime(p)

    base = best_of(baseline, 15)
    base_cpu = cpu_per_run(baseline, 100)
    print(f"match-log   glob+getmtime {base * 1000:8.2f} ms  ours {ours * 1000:8.2f} ms  ratio {ours / base:5.2f}  (goal <= 0.5)")
    print(f"match-log   processor time per cycle: glob+getmtime {base_cpu * 1000:6.2f} ms  ours {ours_cpu * 1000:6.2f} ms  "
          f"ratio {ours_cpu / base_cpu:5.2f}")
    return ours / base <= 0.5


def main():
    with tempfile.TemporaryDirectory(prefix="qv-bench-watchers-") as tmp:
        ok = bench_replay(tmp)
        ok = bench_match_log(tmp) and ok
    print("all goals met" if ok else "SOME GOALS MISSED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
