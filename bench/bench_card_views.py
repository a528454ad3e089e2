"""Benchmark of the bridge's card views and thumbnails against a plain Python
version of the same steps, written below and measured in the same run on the
same card index. Run after a build:

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_card_views.py

Both sides must give identical answers first. Target: every ratio (C++ time /
Python time) below 1.0.
"""
import base64
import os
import statistics
import tempfile
import time

from service import api as api_module
from service import quillbook
from service.api import Api

CARDS = 45       # ids, and names, asked in one call
WITH_ART = 41    # of which have an art file on disk
ART_BYTES = 12_000
ROUNDS = 400     # calls timed per sample
SAMPLES = 9      # samples per turn
TURNS = 7        # turns each side takes, alternately


# ---- the plain Python version --------------------------------------------------

def py_resolve_card(cat_id):
    card_id = int(cat_id)
    record = quillbook.lookup_local(card_id) or {}
    name = record.get("name")
    colors = record.get("colors")
    return {
        "cat_id": card_id,
        "name": name if name else "#" + str(cat_id),
        "cost": record.get("mana_cost", ""),
        "colors": colors.upper() if colors else "",
        "is_land": bool(record.get("is_land")),
    }


def py_art_uri(path):
    if not path or not os.path.isfile(path):
        return ""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return ""
    mime = "image/jpeg" if os.fsdecode(path).lower().endswith((".jpg", ".jpeg")) else "image/png"
    return "data:" + mime + ";base64," + base64.b64encode(data).decode("ascii")


class PyBridge:
    def __init__(self):
        self._thumb_cache = {}

    def get_card_thumb_uris(self, cat_ids):
        thumbs = {}
        if not isinstance(cat_ids, (list, tuple)):
            return thumbs
        cache = self._thumb_cache
        for entry in list(cat_ids):
            try:
                card_id = int(entry)
            except (TypeError, ValueError, OverflowError):
                continue
            if card_id in cache:
                thumbs[card_id] = cache[card_id]
                continue
            record = quillbook.lookup_local(card_id) or {}
            uri = py_art_uri(record.get("image_path") or "")
            if uri:
                cache[card_id] = uri
            thumbs[card_id] = uri
        return thumbs

    def get_card_thumbs_by_names(self, names):
        if not isinstance(names, (list, tuple)):
            return {}
        names = list(names)
        name_index = quillbook._name_index
        if not name_index and quillbook._quillbook:
            for name in names:
                if isinstance(name, str) and name:
                    quillbook.lookup_by_name(name)
                    break
        ids = {}
        for name in names:
            if not isinstance(name, str) or not name_index:
                continue
            found = name_index.get(name.strip().lower())
            if found and found.get("_cat_id") is not None:
                ids[name] = found["_cat_id"]
        if not ids:
            return {}
        by_id = self.get_card_thumb_uris(list(ids.values()))
        return {name: by_id.get(card_id) for name, card_id in ids.items() if by_id.get(card_id)}


# ---- measuring -------------------------------------------------------------------

def seconds_per_call(fn, rounds=ROUNDS):
    """Median over SAMPLES of the mean time of one call in a run of `rounds`."""
    times = []
    for _ in range(SAMPLES):
        start = time.perf_counter()
        for _ in range(rounds):
            fn()
        times.append((time.perf_counter() - start) / rounds)
    return statistics.median(times)


def compare(label, native, python, rounds=ROUNDS):
    """Times both sides in alternate turns, so that a load on the machine
    falls on both; each side's best turn counts."""
    native_times, python_times = [], []
    for _ in range(TURNS):
        native_times.append(seconds_per_call(native, rounds))
        python_times.append(seconds_per_call(python, rounds))
    c, p = min(native_times), min(python_times)
    print(f"  {label:<44} C++ {c * 1e6:8.2f} us  Python {p * 1e6:8.2f} us  ratio {c / p:.2f}")
    return c / p


def card_index(root):
    """CARDS records with names, costs and colours, WITH_ART of them with art."""
    records = {}
    for n in range(CARDS):
        cat_id = 50_000 + 2 * n
        path = ""
        if n < WITH_ART:
            path = os.path.join(root, f"{cat_id}.{'jpg' if n % 2 else 'png'}")
            with open(path, "wb") as f:
                f.write(os.urandom(ART_BYTES))
        records[cat_id] = {"name": f"Card Number {n}", "cmc": n % 7, "colors": "wu" if n % 3 else "",
                           "mana_cost": "{1}{W}{U}", "is_creature": n % 2 == 0, "is_land": n % 5 == 0,
                           "image_path": path}
    return records


def main():
    ratios = {}
    with tempfile.TemporaryDirectory() as root:
        records = card_index(root)
        quillbook._quillbook.clear()
        quillbook._name_index.clear()
        quillbook._quillbook.update(records)
        ids = list(records)
        names = [f"  {r['name'].upper()} " if n % 4 == 0 else r["name"].lower()
                 for n, r in enumerate(records.values())]
        ids_as_given = [str(i) if n % 3 == 0 else i for n, i in enumerate(ids)]

        # Identical answers first (the name index gets built by the first call).
        for cat_id in ids_as_given + [999_999]:
            assert api_module._resolve_card(cat_id) == py_resolve_card(cat_id)
            assert list(api_module._resolve_card(cat_id)) == list(py_resolve_card(cat_id))
        native, python = Api(), PyBridge()
        first = native.get_card_thumb_uris(ids_as_given)
        assert first == python.get_card_thumb_uris(ids_as_given) and list(first) == ids
        assert sum(1 for u in first.values() if u) == WITH_ART
        assert native.get_card_thumb_uris(ids_as_given) == python.get_card_thumb_uris(ids_as_given)
        by_names = native.get_card_thumbs_by_names(names)
        assert by_names == python.get_card_thumbs_by_names(names) and list(by_names) == names[:WITH_ART]

        print(f"{CARDS} cards, {WITH_ART} with {ART_BYTES}-byte art files:")
        ratios["_resolve_card"] = compare(
            "_resolve_card", lambda: api_module._resolve_card(ids[7]), lambda: py_resolve_card(ids[7]), 20 * ROUNDS)
        ratios["get_card_thumb_uris cached"] = compare(
            f"get_card_thumb_uris, cached ({CARDS} ids)",
            lambda: native.get_card_thumb_uris(ids_as_given), lambda: python.get_card_thumb_uris(ids_as_given))
        ratios["get_card_thumb_uris first call"] = compare(
            f"get_card_thumb_uris, first call ({WITH_ART} files)",
            lambda: Api().get_card_thumb_uris(ids_as_given), lambda: PyBridge().get_card_thumb_uris(ids_as_given),
            ROUNDS // 40)
        ratios["get_card_thumbs_by_names cached"] = compare(
            f"get_card_thumbs_by_names, cached ({CARDS} names)",
            lambda: native.get_card_thumbs_by_names(names), lambda: python.get_card_thumbs_by_names(names))
    quillbook.load()
    worst = max(ratios.values())
    print(f"worst ratio {worst:.2f} (target < 1.0)")


if __name__ == "__main__":
    main()
