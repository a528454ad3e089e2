"""Values whose own methods change the lists and dicts the deck builder is
reading (a replaced card index, __index__, __bool__, __len__, __eq__,
__float__). The builder must survive them: a clear error or a result, never a
crash. Each case runs in a child process with the debug allocator, which
poisons freed memory, so a use after free ends the child and fails the test
instead of ending the run."""
import os
import subprocess
import sys
import textwrap

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))

SETUP = textwrap.dedent(f'''
    import sys
    sys.path.insert(0, {HERE!r})
    from service import poolwright as pw
    from conftest import record

    # Thirty white creatures; ids made at run time so that the list holds the only reference.
    recs = {{int(str(10**6 + i)): record(f"Card {{i}}", cmc=1 + i % 6) for i in range(30)}}

    def outcome(call):
        try:
            result = call()
        except Exception as e:
            print("raised", type(e).__name__)
        else:
            print("returned", type(result).__name__)
''')

CASES = {
    # Python's `for cid in picks` stops once the list is emptied under it.
    "card index empties the picks": ('''
        picks = list(recs)
        def lookup(cid):
            picks.clear()
            return recs.get(cid)
        pw.lookup_local = lookup
        outcome(lambda: pw.suggest_deck(picks, None))
    ''', "returned NoneType"),
    "a pick's __index__ empties the picks": ('''
        class Pick:
            def __init__(self, cid):
                self.cid = cid
            def __index__(self):
                picks.clear()
                return self.cid
        picks = [Pick(cid) for cid in recs]
        pw.lookup_local = recs.get
        outcome(lambda: pw.suggest_deck(picks, None))
    ''', "returned NoneType"),
    "the side list's __bool__ removes it from the suggestion": ('''
        pw.lookup_local = recs.get
        deck = pw.suggest_deck(list(recs), None)
        class Side(list):
            def __bool__(self):
                deck.pop("side")
                return True
        deck["side"] = Side(dict(r, name=f"{r['name']}!") for r in deck["side"])
        outcome(lambda: pw.format_deck_text(deck))
    ''', "returned str"),
    "a pair table's __len__ removes it from the pair tables": ('''
        class Table(dict):
            def __len__(self):
                pairs.pop(self.combo, None)
                return 1
        pairs = {}
        for combo in pw._COLOR_COMBOS:
            pairs[combo] = Table(cards={f"Card {i}": {"gih_wr": 0.6, "n_games": 99} for i in range(30)})
            pairs[combo].combo = combo
        pw.lookup_local = recs.get
        outcome(lambda: pw.suggest_deck(list(recs), None, pairs))
        outcome(lambda: pw._pick_best_combo([dict(r, cid=c, wr=0.5) for c, r in recs.items()], pairs))
    ''', "returned dict"),
    # A key hashed like "is_land", met before it: looking that key up runs its
    # __eq__, which removes the name that was read just before.
    "a record key's __eq__ removes the card's name": ('''
        class Key:
            def __init__(self, rec):
                self.rec = rec
            def __hash__(self):
                return hash("is_land")
            def __eq__(self, other):
                self.rec.pop("name", None)
                return False
        for cid, r in list(recs.items()):
            rec = {}
            rec[Key(rec)] = 0
            rec.update(r)  # adding "is_land" runs __eq__ already: put the name back
            rec.update({"name": r["name"]}, **{f"extra {i}": i for i in range(8)})
            recs[cid] = rec
        pw.lookup_local = recs.get
        ratings = {"cards": {f"Card {i}": {"gih_wr": 0.55} for i in range(30)}}
        outcome(lambda: pw.suggest_deck(list(recs), ratings))
    ''', "returned dict"),
    "a row's wr.__float__ empties the rows": ('''
        class Rate:
            def __float__(self):
                rows.clear()
                return 0.55
        rows = [dict(r, cid=c, wr=Rate(), info={"is_creature": True}) for c, r in recs.items()]
        outcome(lambda: pw._build_main_smart(rows))
    ''', None),
    "a curve weight's __index__ empties the curve": ('''
        class Weight:
            def __init__(self, n):
                self.n = n
            def __index__(self):
                target.clear()
                return self.n
        target = {int(str(1000 + b)): Weight(b) for b in range(1, 7)}
        outcome(lambda: pw._scale_curve(target, 23))
    ''', None),
}


@pytest.mark.parametrize("name", CASES)
def test_builder_survives_values_that_change_their_containers(name):
    body, expected = CASES[name]
    code = SETUP + textwrap.dedent(body)
    env = dict(os.environ, PYTHONMALLOC="debug")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120, env=env)
    assert out.returncode == 0, out.stderr
    lines = out.stdout.split("\n")[:-1]
    assert lines and all(line.startswith(("returned", "raised")) for line in lines), out.stdout
    if expected is not None:
        assert all(line == expected for line in lines), out.stdout
