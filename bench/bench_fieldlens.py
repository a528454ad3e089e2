"""Benchmark of service.fieldlens against a plain Python version of the same
steps, written here and measured in the same run on the same inputs after
checking that both give identical results. Run after a build:

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_fieldlens.py [rounds]

Each round times the module and the Python version one after the other, in
alternating order; the ratio judged is the median of the rounds' ratios
(module time / Python time), shown with their range.

Targets: identify_from_observed at most 0.8 of Python at 300 archetypes and
at most 0.95 at 3,000; fetch_format_index from a fresh cache file at most
1.02 (both sides spend it in the interpreter's own JSON parse); every other
function below 1.0.
"""
import json
import os
import random
import statistics
import sys
import tempfile
import time

from service import fieldlens as fl
from service import paths, quillbook, rulesleaf

CACHE_TTL_S = 86400
MIN_SIG_MATCHES = 2
MIN_SIG_WITH_STAPLES = 1
MIN_STAPLE_SUPPORT = 2
STAPLE_WEIGHT = 0.2

# ---------------------------------------------------------------- Python version


def py_resolve_name(card):
    cat_id = card.get("cat_id") or 0
    record = None
    if cat_id:
        record = fl.lookup_local(int(cat_id))
    if not record:
        record = fl.lookup_by_name(card.get("name") or "") or {}
    return record.get("name") or card.get("name") or ""


def py_identify_from_observed(observed, index):
    if not index:
        return None
    archetypes = index.get("archetypes")
    if not archetypes:
        return None
    seen = set()
    for row in observed:
        name = py_resolve_name(row).strip().lower()
        if name and not name.startswith("#"):
            seen.add(name)
    if len(seen) < 2:
        return None
    scored = []
    for entry in archetypes:
        score = 0.0
        signature_hits, staple_hits = [], []
        signature = entry.get("signature") or []
        for item in signature:
            name = item.get("n") or ""
            if name in seen:
                signature_hits.append(name)
                score += float(item.get("w") or 0)
        signature_names = {item.get("n") or "" for item in signature}
        for row in entry.get("main") or []:
            name = row.get("n") or ""
            if name in seen and name not in signature_names:
                staple_hits.append(name)
                score += STAPLE_WEIGHT * (row.get("p") or 0) / 100
        if score > 0:
            scored.append((score, signature_hits, staple_hits, entry))
    if not scored:
        return None
    scored.sort(key=lambda s: s[0], reverse=True)
    score, signature_hits, staple_hits, entry = scored[0]
    runner_up = scored[1][0] if len(scored) > 1 else 0.0
    if not (len(signature_hits) >= MIN_SIG_MATCHES
            or (len(signature_hits) >= MIN_SIG_WITH_STAPLES and len(staple_hits) >= MIN_STAPLE_SUPPORT)):
        return None
    confidence = score / (score + runner_up + 0.15)
    if confidence < 0.4:
        return None
    return {"name": entry.get("name") or "?", "confidence": round(confidence, 2),
            "matched": signature_hits + staple_hits, "entry": entry}


def py_census_from_entry(entry):
    main = entry.get("main") or []
    fl.prefetch_async([row.get("n") or "" for row in main])
    rules_text = fl.get_cached_meta([row.get("n") or "" for row in main])
    cmc_weighted = cmc_weight = 0.0
    creatures = noncreatures = fliers = artifacts = equipment = enchantments = removal = 0.0
    colors = {}
    bombs = []
    for row in main:
        name = row.get("n") or ""
        expected = float(row.get("p") or 0) * float(row.get("c") or 0) / 100
        if expected <= 0:
            continue
        record = fl.lookup_by_name(name) or {}
        if record.get("is_land"):
            continue
        meta = rules_text.get(name.lower()) or {}
        type_line = meta.get("type_line") or ""
        keywords = set(meta.get("keywords") or [])
        text = meta.get("text") or ""
        mana_value = int(record.get("cmc") or 0)
        cmc_weighted += mana_value * expected
        cmc_weight += expected
        if record.get("is_creature") or "creature" in type_line:
            creatures += expected
            if "flying" in keywords:
                fliers += expected
            if mana_value >= 3 and (row.get("p") or 0) >= 60:
                bombs.append(name)
        else:
            noncreatures += expected
        if "artifact" in type_line:
            artifacts += expected
        if "equipment" in type_line:
            equipment += expected
        if "enchantment" in type_line:
            enchantments += expected
        if ("destroy target creature" in text or "exile target creature" in text
                or "damage to target creature" in text or "damage to any target" in text):
            removal += expected
        for letter in (record.get("colors") or "").upper():
            if letter in "WUBRG":
                colors[letter] = colors.get(letter, 0) + expected
    total = noncreatures + creatures
    top = sorted(colors, key=lambda c: -colors[c])
    return {
        "cards_observed": max(round(total), 20),
        "unknown_skipped": 0,
        "creatures": round(creatures),
        "fliers": round(fliers),
        "artifacts": round(artifacts),
        "equipment": round(equipment),
        "enchantments": round(enchantments),
        "removal_seen": round(removal),
        "bombs": bombs[:4],
        "avg_cmc": round(cmc_weighted / cmc_weight, 2) if cmc_weight else 0,
        "creature_ratio": round(creatures / total, 2) if total else 0,
        "top_colors": "".join(top[:2]),
        "from_meta_list": True,
    }


def py_expected_sideboard(entry, limit=6):
    out = []
    if limit <= 0:
        return out
    for row in entry.get("side") or []:
        if (row.get("p") or 0) < 25:
            continue
        name = row.get("n") or ""
        record = fl.lookup_by_name(name)
        known = record.get("name") if record else None
        out.append({"name": known or name.title(), "c": row.get("c"), "p": row.get("p")})
        if len(out) >= limit:
            break
    return out


def py_cache_path(fmt):
    return os.path.join(fl._user_config_dir(), "meta_index_" + fmt.lower() + ".json")


def py_fetch_format_index(fmt, cache_only=False):
    fmt = (fmt or "").strip().title()
    if not fmt:
        return None
    path = py_cache_path(fmt)
    doc = None
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        if time.time() - doc.get("_fetched_at", 0) < CACHE_TTL_S:
            return doc.get("index")
    except Exception:
        doc = None
    raise AssertionError("the benchmark reads fresh cache files only")


# ---------------------------------------------------------------- inputs

WORDS = ["ash", "blood", "cinder", "dawn", "ember", "frost", "gloom", "hollow", "iron", "jade", "kindle",
         "lumen", "mire", "night", "onyx", "pyre", "quill", "rune", "storm", "thorn", "umbra", "vale",
         "wisp", "yew", "zeal"]
THINGS = ["guide", "spike", "regent", "channeler", "saga", "seer", "warden", "hound", "drake", "golem",
          "sprite", "charm", "bolt", "ritual", "vision", "oath", "pact", "tutor", "herald", "wurm"]
LANDS = ["plains", "island", "swamp", "mountain", "forest"]


class Catalogue:
    """Made-up cards, installed in the card-index and rules-text stand-ins."""

    def __init__(self, rng, count):
        names = set()
        while len(names) < count:
            names.add(f"{rng.choice(WORDS)}{rng.choice(WORDS)} {rng.choice(THINGS)}"
                      + ("" if rng.random() < 0.7 else f" of the {rng.choice(WORDS)}"))
        self.names = sorted(names)  # lower case, as the index spells them
        self.ids = {}
        records, meta = {}, {}
        for i, name in enumerate(self.names + LANDS):
            cat_id = 80_001 + i
            self.ids[name] = cat_id
            land = name in LANDS
            creature = not land and rng.random() < 0.5
            records[cat_id] = {"name": name.title(), "cmc": 0 if land else rng.randint(1, 6),
                               "colors": "" if land else "".join(rng.sample("WUBRG", rng.randint(0, 2))),
                               "mana_cost": "", "is_creature": creature, "is_land": land, "image_path": ""}
            meta[name] = {"type_line": "basic land" if land else ("creature — beast" if creature else
                                                                  rng.choice(["instant", "artifact — equipment",
                                                                              "enchantment", "sorcery"])),
                          "keywords": ["flying"] if creature and rng.random() < 0.3 else [],
                          "text": rng.choice(["", "destroy target creature.", "draw a card.",
                                              "deals 3 damage to any target."])}
        quillbook._quillbook.clear()
        quillbook._name_index.clear()
        quillbook._quillbook.update(records)
        rulesleaf._source.clear()
        rulesleaf._source.update(meta)
        rulesleaf.clear_cache()


def make_index(rng, catalogue, archetypes):
    staples = catalogue.names[:300]
    rare = catalogue.names[300:]
    entries = []
    for a in range(archetypes):
        signature = rng.sample(rare, 12)
        main = signature[:8] + rng.sample(staples, 47) + rng.sample(LANDS, 5)
        side = rng.sample(catalogue.names, 15)
        entries.append({
            "name": f"Archetype {a}",
            "signature": [{"n": n, "w": round(rng.uniform(0.3, 1.0), 2)} for n in signature],
            "main": [{"n": n, "c": rng.randint(1, 4), "p": rng.choice([100, 95, 80, 64, 50, 30])} for n in main],
            "side": [{"n": n, "c": rng.randint(1, 3), "p": rng.choice([90, 60, 40, 25, 20, 10])} for n in side],
        })
    return {"format": "Modern", "archetypes": entries}


def observed_rows(rng, catalogue, index, count):
    """Casts of one archetype of the index, mixed with other cards, unknown
    cards ("#" tokens) and repeats; most found by catalogue id."""
    target = index["archetypes"][len(index["archetypes"]) // 2]
    own = [s["n"] for s in target["signature"]] + [m["n"] for m in target["main"]]
    rows = []
    while len(rows) < count:
        roll = rng.random()
        if roll < 0.05:
            rows.append({"cat_id": 0, "name": f"#{rng.randint(1000, 9999)}", "colors": ""})
            continue
        name = rng.choice(own if roll < 0.6 else catalogue.names)
        if rng.random() < 0.8:
            rows.append({"cat_id": catalogue.ids[name], "name": name.title(), "colors": ""})
        else:
            rows.append({"cat_id": 0, "name": " " + name.upper(), "colors": ""})
    return rows


# ---------------------------------------------------------------- timing


def per_call(fn, calls):
    start = time.perf_counter()
    for _ in range(calls):
        fn()
    return (time.perf_counter() - start) / calls


def calls_for(fn):
    """Calls per timing, so that one timing lasts about 10 ms."""
    once = per_call(fn, 3)
    return max(1, int(0.01 / max(once, 1e-7)))


def same(a, b):
    """Equal, and of the same types all the way down (floats by their JSON text)."""
    if type(a) is not type(b):
        return False
    if isinstance(a, dict):
        return list(a) == list(b) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, float):
        return json.dumps(a) == json.dumps(b)
    return a == b


class Report:
    def __init__(self, rounds):
        self.rounds = rounds
        self.failed = []

    def compare(self, label, module_fn, python_fn, target):
        got, want = module_fn(), python_fn()
        assert same(got, want), f"{label}: {got!r} != {want!r}"
        calls = max(calls_for(module_fn), calls_for(python_fn))
        ratios, module_times, python_times = [], [], []
        for r in range(self.rounds):
            if r % 2:
                t_python = per_call(python_fn, calls)
                t_module = per_call(module_fn, calls)
            else:
                t_module = per_call(module_fn, calls)
                t_python = per_call(python_fn, calls)
            ratios.append(t_module / t_python)
            module_times.append(t_module)
            python_times.append(t_python)
        # Each round's pair is timed close together, so the two share the machine's load.
        ratio = statistics.median(ratios)
        ok = ratio <= target
        if not ok:
            self.failed.append(label)
        print(f"{label:<52} {min(module_times) * 1e6:10.1f} us / {min(python_times) * 1e6:10.1f} us"
              f"  ratio {ratio:5.2f} ({min(ratios):.2f}-{max(ratios):.2f}) target <= {target}  {'ok' if ok else 'TOO SLOW'}")


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 21
    rng = random.Random(21)
    catalogue = Catalogue(rng, 2000)
    index = make_index(rng, catalogue, 300)
    big_index = make_index(rng, catalogue, 3000)
    report = Report(rounds)

    for count in (10, 40, 400):
        observed = observed_rows(rng, catalogue, index, count)
        assert fl.identify_from_observed(observed, index) is not None
        report.compare(f"identify_from_observed 300 archetypes, {count} observed",
                       lambda: fl.identify_from_observed(observed, index),
                       lambda: py_identify_from_observed(observed, index), 0.8)
        assert fl.identify_from_observed(observed, index)["entry"] is py_identify_from_observed(observed, index)["entry"]
    observed = observed_rows(rng, catalogue, big_index, 40)
    assert fl.identify_from_observed(observed, big_index) is not None
    report.compare("identify_from_observed 3,000 archetypes, 40 observed",
                   lambda: fl.identify_from_observed(observed, big_index),
                   lambda: py_identify_from_observed(observed, big_index), 0.95)

    by_id = {"cat_id": catalogue.ids[catalogue.names[7]], "name": "Whatever"}
    by_name = {"cat_id": 0, "name": catalogue.names[7].title()}
    report.compare("_resolve_name, catalogue-id hit", lambda: fl._resolve_name(by_id),
                   lambda: py_resolve_name(by_id), 1.0)
    report.compare("_resolve_name, name only", lambda: fl._resolve_name(by_name),
                   lambda: py_resolve_name(by_name), 1.0)

    entry = index["archetypes"][0]
    assert len(fl.expected_sideboard(entry)) == 6
    report.compare("expected_sideboard, limit 6", lambda: fl.expected_sideboard(entry),
                   lambda: py_expected_sideboard(entry), 1.0)

    deck = dict(entry, main=entry["main"][:57])
    report.compare("census_from_entry, 57 main rows", lambda: fl.census_from_entry(deck),
                   lambda: py_census_from_entry(deck), 1.0)

    old_config = paths._user_config_dir()
    with tempfile.TemporaryDirectory() as root:
        paths.point_at(config_dir=root)
        try:
            for fmt, archetypes in (("Modern", index), ("Pauper", make_index(rng, catalogue, 6))):
                with open(os.path.join(root, f"meta_index_{fmt.lower()}.json"), "w", encoding="utf-8") as f:
                    f.write(json.dumps({"_fetched_at": time.time(), "index": archetypes}, ensure_ascii=False))
                report.compare(f"fetch_format_index, fresh cache of {len(archetypes['archetypes'])} archetypes",
                               lambda: fl.fetch_format_index(f" {fmt.lower()} ", cache_only=True),
                               lambda: py_fetch_format_index(f" {fmt.lower()} ", cache_only=True), 1.02)
        finally:
            paths.point_at(config_dir=old_config)
    quillbook.load()
    return 1 if report.failed else 0


if __name__ == "__main__":
    raise SystemExit(main())
