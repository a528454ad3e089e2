"""Benchmark of the card thumbnails against Python reading and encoding the
same art files itself, measured in the same run. Run after a build:

    PYTHONPATH=build/python /usr/bin/python3 bench/bench_card_thumbs.py

Targets: the first get_card_thumb_uris of 300 cards (every file read and
encoded) takes at most 1.5 times Python's own open/read/b64encode of the
files; asking again, answered from the bridge's cache, at most a tenth of it.
"""
import base64
import os
import statistics
import tempfile
import timeit

from service import quillbook
from service.api import Api

CARDS = 300
ART_BYTES = 40_000


def median_seconds(fn, repeats):
    return statistics.median(timeit.repeat(fn, number=1, repeat=repeats))


def main():
    with tempfile.TemporaryDirectory() as root:
        records = {}
        for cat_id in range(1, CARDS + 1):
            path = os.path.join(root, f"{cat_id}.jpg")
            with open(path, "wb") as f:
                f.write(os.urandom(ART_BYTES))
            records[cat_id] = {"name": f"Card {cat_id}", "image_path": path}
        quillbook._quillbook.clear()
        quillbook._quillbook.update(records)
        ids = list(records)

        def python_baseline():
            out = {}
            for cat_id in ids:
                with open(records[cat_id]["image_path"], "rb") as f:
                    out[cat_id] = "data:image/jpeg;base64," + base64.b64encode(f.read()).decode("ascii")
            return out

        def first_call():
            Api().get_card_thumb_uris(ids)

        warm = Api()
        warm.get_card_thumb_uris(ids)
        assert warm.get_card_thumb_uris(ids) == python_baseline()

        baseline = median_seconds(python_baseline, 15)
        uncached = median_seconds(first_call, 15)
        cached = median_seconds(lambda: warm.get_card_thumb_uris(ids), 15)
    quillbook.load()
    print(f"{CARDS} cards of {ART_BYTES} bytes: python read+encode {baseline * 1e3:.2f} ms")
    print(f"  first call   {uncached * 1e3:.2f} ms  ratio {uncached / baseline:.2f} (target <= 1.5)")
    print(f"  from cache   {cached * 1e3:.2f} ms  ratio {cached / baseline:.3f} (target <= 0.1)")


if __name__ == "__main__":
    main()
