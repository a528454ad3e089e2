"""How each function of the built modules is called: for each one, a world
(every container a call reads, in one dict, so that hostile values can be
planted anywhere in it), the call itself, and the sibling functions the
module looks up while it works.

The worlds come from the demo's made-up draft, deck and games, copied for
every case, so a case never changes what another one reads.
"""
import os
import queue
import random
import tempfile
from datetime import datetime, timedelta, timezone

from hostile import sabotage
from service import _demo_data, kindsorter, poolwright, quillbook, rulesleaf, swapwise, tallyhall, watchers


def fresh(value):
    """A deep copy whose texts and numbers are new objects too, so that what
    a callback drops from the copy is freed, not kept alive by the original."""
    if isinstance(value, dict):
        return {fresh(k): fresh(v) for k, v in value.items()}
    if isinstance(value, list):
        return [fresh(v) for v in value]
    if type(value) is str and len(value) > 1:
        return value.encode().decode()
    if type(value) is float:
        return value * 1.0
    if type(value) is int:
        return value + 0
    return value


class Shape:
    """One call: `world` holds its inputs, `call(world)` makes it, and
    `siblings` are (module, attribute, stand-in) to put in place first."""

    def __init__(self, world, call, siblings=()):
        self.world = world
        self.call = call
        self.siblings = list(siblings)


def _pick(rng, items, low):
    """A random, order-kept selection of at least `low` items."""
    keep = sorted(rng.sample(range(len(items)), rng.randint(min(low, len(items)), len(items))))
    return [items[i] for i in keep]


# ---------------------------------------------------------------- poolwright

_CARD_RECORDS = fresh(quillbook._quillbook)
_RATINGS = _demo_data.ratings()
_PAIRS = _demo_data.pair_ratings()
_PICKS = _demo_data.picks()


def _draft_world(rng):
    picks = _pick(rng, _PICKS, 22)
    world = {
        "picks": picks,
        "index": {cid: fresh(_CARD_RECORDS[cid]) for cid in picks},
        "ratings": fresh(_RATINGS),
        "pairs": {pair: fresh(_PAIRS[pair]) for pair in _pick(rng, sorted(_PAIRS), 1)},
    }
    return world


def _lookup_local(world):
    return lambda cid: world["index"].get(cid)


def _pool_rows(world):
    """The picks as pool rows, made by the module from the clean world."""
    saved = poolwright.lookup_local
    poolwright.lookup_local = _lookup_local(world)
    try:
        return poolwright._resolve_picks(list(world["picks"]), world["ratings"]["cards"])
    finally:
        poolwright.lookup_local = saved


def _rows_world(rng):
    world = _draft_world(rng)
    world["rows"] = _pool_rows(world)
    return world


def suggest_deck(rng):
    world = _draft_world(rng)
    return Shape(world, lambda w: poolwright.suggest_deck(w["picks"], w["ratings"], w["pairs"]),
                 [(poolwright, "lookup_local", _lookup_local(world))])


def format_deck_text(rng):
    world = _draft_world(rng)
    saved = poolwright.lookup_local
    poolwright.lookup_local = _lookup_local(world)
    try:
        suggestion = poolwright.suggest_deck(world["picks"], world["ratings"], world["pairs"])
    finally:
        poolwright.lookup_local = saved
    return Shape({"suggestion": suggestion}, lambda w: poolwright.format_deck_text(w["suggestion"]))


def resolve_picks(rng):
    world = _draft_world(rng)
    return Shape(world, lambda w: poolwright._resolve_picks(w["picks"], w["ratings"]["cards"]),
                 [(poolwright, "lookup_local", _lookup_local(world))])


def aggregate_by_name(rng):
    return Shape(_rows_world(rng), lambda w: poolwright._aggregate_by_name(w["rows"]))


def is_interaction(rng):
    world = _rows_world(rng)
    return Shape(world, lambda w: [poolwright._is_interaction(row) for row in list(w["rows"])])


def enforce_interaction_floor(rng):
    world = _rows_world(rng)
    world["main"] = world["rows"][:rng.randint(10, 23)]
    return Shape(world, lambda w: poolwright._enforce_interaction_floor(w["main"], w["rows"]))


def rescored_for_archetype(rng):
    world = _rows_world(rng)
    return Shape(world, lambda w: [poolwright._rescored_for_archetype(w["rows"], table)
                                   for table in list(w["pairs"].values())])


def build_main_smart(rng):
    return Shape(_rows_world(rng), lambda w: poolwright._build_main_smart(w["rows"]))


def scale_curve(rng):
    world = {"target": dict(poolwright._CURVE_TARGET), "total": [rng.randint(0, 30)]}
    return Shape(world, lambda w: poolwright._scale_curve(w["target"], w["total"][0]))


def score_build(rng):
    world = _rows_world(rng)
    world["build"] = poolwright._build_main_smart(world["rows"])
    world["pool_size"] = [len(world["rows"])]
    return Shape(world, lambda w: poolwright._score_build(w["build"], w["pool_size"][0]))


def pick_best_combo(rng):
    return Shape(_rows_world(rng), lambda w: poolwright._pick_best_combo(w["rows"], w["pairs"]))


def try_splash(rng):
    world = _rows_world(rng)
    world["main"] = poolwright._build_main_smart(world["rows"])["picks"]
    world["combo"] = [rng.choice(["B", "R", "BR", "WU"])]
    return Shape(world, lambda w: poolwright._try_splash(w["combo"][0], w["main"], w["rows"], w["pairs"]))


def build_mana_base(rng):
    world = _rows_world(rng)
    world["main"] = poolwright._build_main_smart(world["rows"])["picks"]
    world["combo"] = [rng.choice(["B", "BR", "BRU"]), rng.choice(["", "U"])]
    return Shape(world, lambda w: poolwright._build_mana_base(w["combo"][0], w["main"], w["combo"][1]))


def canonicalize_combo(rng):
    world = {"combo": ["".join(rng.sample("WUBRG", rng.randint(0, 3)))]}
    return Shape(world, lambda w: poolwright._canonicalize_combo(w["combo"][0]))


# ---------------------------------------------------------------- swapwise

_META = fresh(rulesleaf._source)
_MAIN = _demo_data.main_deck()
_SIDE = _demo_data.sideboard()
_PLAYS = _demo_data.opponent_plays()


def _advice_world(rng):
    world = {
        "main": fresh(_pick(rng, _MAIN, 1)),
        "side": fresh(_pick(rng, _SIDE, 0)),
        "plays": fresh(_pick(rng, _PLAYS, 0)),
        "ratings": fresh(_RATINGS),
        "mine": fresh(_PAIRS["BR"]),
        "theirs": fresh(_PAIRS["WU"]),
        "index": fresh(_CARD_RECORDS),
        "meta": fresh(_META),
    }
    return world


def _card_siblings(world):
    """The card index and rules-text store, read from the world."""
    by_name = {rec["name"].strip().lower(): cid for cid, rec in _CARD_RECORDS.items()}

    def lookup_by_name(name):
        cid = by_name.get(str(name).strip().lower())
        return world["index"].get(cid) if cid is not None else None

    return [(swapwise, "lookup_local", lambda cid: world["index"].get(cid)),
            (swapwise, "lookup_by_name", lookup_by_name),
            (swapwise, "prefetch_async", lambda names: None),
            (swapwise, "get_cached_meta", lambda names: world["meta"])]


def _census(world):
    return swapwise._census_opponent(fresh(world["plays"]), world["ratings"]["cards"], world["meta"])


def _advice(rng, call):
    world = _advice_world(rng)
    world["census"] = _census(world)
    return Shape(world, call, _card_siblings(world))


def suggest_sideboard(rng):
    override = rng.choice([None, "census"])
    return _advice(rng, lambda w: swapwise.suggest_sideboard(
        w["main"], w["side"], w["plays"], w["ratings"], my_arch_ratings=w["mine"], opp_arch_ratings=w["theirs"],
        census_override=w.get(override) if override else None, opp_label="Azorius Fliers",
        expect_side=None))


def infer_pairs(rng):
    return _advice(rng, lambda w: swapwise.infer_pairs(w["main"], w["plays"]))


def resolve(rng):
    return _advice(rng, lambda w: [swapwise._resolve(row) for row in list(w["main"])])


def roles_for(rng):
    return _advice(rng, lambda w: [swapwise._roles_for(row["name"], w["meta"]) for row in list(w["main"])])


def census_opponent(rng):
    return _advice(rng, lambda w: swapwise._census_opponent(w["plays"], w["ratings"]["cards"], w["meta"]))


def archetype_from_census(rng):
    return _advice(rng, lambda w: swapwise._archetype_from_census(w["census"]))


def matchup_score(rng):
    return _advice(rng, lambda w: [
        swapwise._matchup_score(row, "aggro", w["census"], w["ratings"]["cards"], w["meta"], base_wr=0.5,
                                role="beatdown") for row in list(w["side"]) + list(w["main"])])


def canonical_pair(rng):
    world = {"colors": {c: rng.randint(0, 5) for c in rng.sample("WUBRG", rng.randint(1, 5))}}
    return Shape(world, lambda w: swapwise._canonical_pair(w["colors"]))


def determine_role(rng):
    return _advice(rng, lambda w: swapwise._determine_role(w["main"], w["census"]))


def expect_list(rng):
    return _advice(rng, lambda w: swapwise._expect_list(w["theirs"], w["plays"], 4))


def reason_for_swap(rng):
    world = {"out": ["weak against fliers"] * rng.randint(0, 1), "in": ["answers fliers"] * rng.randint(0, 1),
             "card": {"name": "Shatterclap"}, "archetype": ["tempo"]}
    return Shape(world, lambda w: swapwise._reason_for_swap(w["out"], w["in"], w["card"], w["archetype"][0]))


def notes(rng):
    return _advice(rng, lambda w: swapwise._notes("tempo", w["census"], 2))


def summarize_card(rng):
    return _advice(rng, lambda w: [swapwise._summarize_card(row) for row in list(w["main"])])


# ---------------------------------------------------------------- tallyhall

_ARCHETYPES = kindsorter.load_archetypes()


def _games(rng):
    now = datetime.now(timezone.utc)
    names = ["Izzet Prowess", "Gruul Stompy", "Azorius Control", "Unknown"]
    return [{"date": (now - timedelta(days=rng.randint(0, 400), hours=rng.randint(0, 23))).isoformat(),
             "match_uuid": f"m{i // 2}", "game_index": i % 2, "your_archetype": rng.choice(names),
             "your_format": rng.choice(["Modern", "Pauper"]), "opp_archetype": rng.choice(names),
             "opp_name": "rival", "result": rng.choice(["win", "loss", "draw"])} for i in range(rng.randint(0, 30))]


def _store_shape(rng, call):
    base_dir = tempfile.mkdtemp(prefix="qv-mutation-")
    store = tallyhall.MatchupStore(base_dir)
    world = {"games": _games(rng), "memo": {}, "archetypes": fresh(_ARCHETYPES),
             "args": {"your_archetype": "Izzet Prowess", "your_format": "Modern", "opp_archetype": "Gruul Stompy",
                      "result": "win", "match_uuid": "m-new", "game_index": 1, "opp_name": "rival"},
             "window": [rng.choice(["all", "week", "month", "year", "today"])]}

    def run(w):
        store._games = w["games"]
        return call(store, w)

    return Shape(world, run, [(tallyhall, "_SIG_CACHE", world["memo"]),
                              (kindsorter, "load_archetypes", lambda fmt=None: world["archetypes"])])


def record_game(rng):
    return _store_shape(rng, lambda s, w: s.record_game(**w["args"]))


def total_games(rng):
    return _store_shape(rng, lambda s, w: s.total_games())


def reset(rng):
    return _store_shape(rng, lambda s, w: s.reset())


def aggregate(rng):
    return _store_shape(rng, lambda s, w: s.aggregate(your_format=w["args"]["your_format"],
                                                     your_archetype=w["args"]["your_archetype"]))


def overview(rng):
    return _store_shape(rng, lambda s, w: s.overview(window=w["window"][0], daily_window=30, recent_limit=8,
                                                    min_games_for_best=1))


def load(rng):
    return _store_shape(rng, lambda s, w: (s._save_locked(), s._load()))


def save_locked(rng):
    return _store_shape(rng, lambda s, w: s._save_locked())


def prune_locked(rng):
    return _store_shape(rng, lambda s, w: s._prune_locked())


def filter_by_window(rng):
    return _store_shape(rng, lambda s, w: s._filter_by_window(w["games"], w["window"][0]))


def aggregate_filtered(rng):
    return _store_shape(rng, lambda s, w: s._aggregate_filtered(w["games"]))


def signature_card_for_archetype(rng):
    return _store_shape(rng, lambda s, w: [tallyhall._signature_card_for_archetype(g["opp_archetype"],
                                                                                  g["your_format"])
                                           for g in list(w["games"])[:5]] +
                        [tallyhall._signature_card_for_archetype(w["args"]["opp_archetype"])])


# ---------------------------------------------------------------- watchers

_LOG_LINES = [
    '12:00:00 [INF] Draft pick made: {"DraftToken": "tok-1", "Selections": [{"CatalogID": 70001}]}\n',
    '12:00:00 [INF] Draft pick made: {"DraftToken": "tok-1", "Selections": [{"CatalogID": 70002}], "PicksMade": 2}\n',
    '12:00:00 [INF] Draft pack shown: {"DraftToken": "tok-1", "PendingPick": {"CardsAvailable": '
    '[{"CatalogID": 70003}, {"CatalogID": 70004}]}}\n',
    '12:00:00 [INF] Deck used by rival in game 7: [{"CatalogID": 70001, "Quantity": 2}]\n',
    '12:00:00 [INF] Twitch Info|Game Play Status Update game=7 match=3 {"turn": 4, "life": [20, 17]}\n',
    '12:00:00 [INF] Connection keep-alive sent to the game server\n',
]


class _Queue:
    """A queue whose put reads back into the events already queued."""

    def __init__(self, world):
        self.world = world

    def put(self, event, *args, **kwargs):
        self.world["events"].append(event)


def _watch_world(rng):
    log_dir = tempfile.mkdtemp(prefix="qv-mutation-")
    path = os.path.join(log_dir, "mtgo.log")
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(rng.choice(_LOG_LINES) for _ in range(rng.randint(1, 12)))
    return {"path": [path, os.path.join(log_dir, "Match_GameLog_0a1b-2c3d.dat")], "events": [], "parsed": []}


def _parse_draft(rng, world):
    """The stand-in parser, whose answers are hostile in turn."""
    parse = watchers._parse_draft_json

    def parse_draft(text):
        world["parsed"].append(parse(text))
        sabotage(rng, world["parsed"], count=rng.randint(0, 2))
        return world["parsed"][-1] if world["parsed"] else None

    return parse_draft


class _Cycles:
    """A poll interval that lets a watcher's loop go round a few times, the
    game client writing a line between rounds, and then ends the loop by
    failing its sleep."""

    class Done(Exception):
        pass

    def __init__(self, rng, world, rounds):
        self.rng, self.world, self.rounds = rng, world, rounds

    def __index__(self):
        self.rounds -= 1
        if self.rounds < 0:
            raise self.Done()
        with open(self.world["path"][0], "a", encoding="utf-8") as f:
            f.write(self.rng.choice(_LOG_LINES))
        return 0


def text_watcher_run(rng):
    world = _watch_world(rng)
    return Shape(world, lambda w: watchers.MtgoLogWatcher(_Queue(w)).run(),
                 [(watchers, "find_active_mtgo_log", lambda: world["path"][0]),
                  (watchers, "POLL_INTERVAL", _Cycles(random.Random(rng.random()), world, 3)),
                  (watchers, "_parse_draft_json", _parse_draft(random.Random(rng.random()), world))])


class _MatchLog:
    """A per-match log's reader: each poll hands out the world's next events."""

    def __init__(self, world, path):
        self.world = world

    def poll(self):
        events = self.world["match_events"]
        return events[:2] if isinstance(events, list) else []


def match_watcher_run(rng):
    world = _watch_world(rng)
    world["match_events"] = [{"kind": rng.choice(["end", "play", "turn"]), "result": rng.choice(
        ["rival wins the game", "rival has conceded", "draw"]), "turn": rng.randint(1, 9)}
        for _ in range(rng.randint(1, 6))]
    world["end_verbs"] = list(watchers._TERMINAL_END_VERBS)
    with open(world["path"][1], "w", encoding="utf-8") as f:
        f.write("{}\n")
    log_dir = os.path.dirname(world["path"][1])
    return Shape(world, lambda w: watchers.Watcher(log_dir, _Queue(w)).run(),
                 [(watchers, "find_active_watch_dir", lambda: log_dir),
                  (watchers, "Streamhook", lambda path: _MatchLog(world, path)),
                  (watchers, "_TERMINAL_END_VERBS", world["end_verbs"]),
                  (watchers, "POLL_INTERVAL", _Cycles(random.Random(rng.random()), world, 3))])


def seek_to_end_of_existing(rng):
    world = _watch_world(rng)
    return Shape(world, lambda w: watchers.MtgoLogWatcher(_Queue(w))._seek_to_end_of_existing(w["path"][0]),
                 [(watchers, "_parse_draft_json", _parse_draft(random.Random(rng.random()), world))])


def watcher_init(rng):
    world = _watch_world(rng)
    return Shape(world, lambda w: watchers.Watcher(os.path.dirname(w["path"][0]), _Queue(w)))


def uuid_from_path(rng):
    return Shape(_watch_world(rng), lambda w: [watchers._uuid_from_path(p) for p in list(w["path"])])


def mtime_or_zero(rng):
    return Shape(_watch_world(rng), lambda w: [watchers._mtime_or_zero(p) for p in list(w["path"])])


SHAPES = {
    "poolwright.suggest_deck": suggest_deck,
    "poolwright.format_deck_text": format_deck_text,
    "poolwright._resolve_picks": resolve_picks,
    "poolwright._aggregate_by_name": aggregate_by_name,
    "poolwright._is_interaction": is_interaction,
    "poolwright._enforce_interaction_floor": enforce_interaction_floor,
    "poolwright._rescored_for_archetype": rescored_for_archetype,
    "poolwright._build_main_smart": build_main_smart,
    "poolwright._scale_curve": scale_curve,
    "poolwright._score_build": score_build,
    "poolwright._pick_best_combo": pick_best_combo,
    "poolwright._try_splash": try_splash,
    "poolwright._build_mana_base": build_mana_base,
    "poolwright._canonicalize_combo": canonicalize_combo,
    "swapwise.suggest_sideboard": suggest_sideboard,
    "swapwise.infer_pairs": infer_pairs,
    "swapwise._resolve": resolve,
    "swapwise._roles_for": roles_for,
    "swapwise._census_opponent": census_opponent,
    "swapwise._archetype_from_census": archetype_from_census,
    "swapwise._matchup_score": matchup_score,
    "swapwise._canonical_pair": canonical_pair,
    "swapwise._determine_role": determine_role,
    "swapwise._expect_list": expect_list,
    "swapwise._reason_for_swap": reason_for_swap,
    "swapwise._notes": notes,
    "swapwise._summarize_card": summarize_card,
    "tallyhall.MatchupStore.record_game": record_game,
    "tallyhall.MatchupStore.total_games": total_games,
    "tallyhall.MatchupStore.reset": reset,
    "tallyhall.MatchupStore.aggregate": aggregate,
    "tallyhall.MatchupStore.overview": overview,
    "tallyhall.MatchupStore._load": load,
    "tallyhall.MatchupStore._save_locked": save_locked,
    "tallyhall.MatchupStore._prune_locked": prune_locked,
    "tallyhall.MatchupStore._filter_by_window": filter_by_window,
    "tallyhall.MatchupStore._aggregate_filtered": aggregate_filtered,
    "tallyhall._signature_card_for_archetype": signature_card_for_archetype,
    "watchers.MtgoLogWatcher._seek_to_end_of_existing": seek_to_end_of_existing,
    "watchers.Watcher": watcher_init,
    "watchers.Watcher.run": match_watcher_run,
    "watchers.MtgoLogWatcher.run": text_watcher_run,
    "watchers._uuid_from_path": uuid_from_path,
    "watchers._mtime_or_zero": mtime_or_zero,
}
