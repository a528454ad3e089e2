"""The store reads records and labels that Python code may hand it: values
whose methods change the very records and lists being read. Every entry point
must survive them. Each case runs in a child process, so a crash fails the
test instead of ending the run."""
import os
import subprocess
import sys
import textwrap

import pytest

SETUP = textwrap.dedent('''
    import json, sys, tempfile
    from service import tallyhall

    class Label(str):
        """A label whose truth, hash or equality empties the record it sits in
        (and the list that holds the record, when told)."""
        def __new__(cls, text, record, games=None, on="bool"):
            self = str.__new__(cls, text)
            self.record, self.games, self.on = record, games, on
            return self
        def _strike(self):
            self.record.clear()
            if self.games is not None:
                del self.games[:]
        def __bool__(self):
            if self.on == "bool":
                self._strike()
            return True
        def __hash__(self):
            if self.on == "hash":
                self._strike()
            return str.__hash__(self)
        def __eq__(self, other):
            if self.on == "eq":
                self._strike()
            return str.__eq__(self, other)

    def record(**over):
        rec = {"date": "2099-01-01T00:00:00+00:00", "match_uuid": "m", "game_index": 1,
               "your_archetype": "Izzet", "your_format": "Modern", "opp_archetype": "Burn",
               "opp_name": "", "result": "win"}
        rec.update(over)
        return rec

    def hostile(key, on, in_games=False):
        """A store whose first record's `key` is a Label striking on `on`."""
        store = tallyhall.MatchupStore(tempfile.mkdtemp())
        rec = record()
        store._games.extend([rec, record(match_uuid="n")])
        rec[key] = Label(str(rec[key]), rec, store._games if in_games else None, on)
        return store

    def show(value):
        print(json.dumps(value, sort_keys=True, default=str))
''')

CASES = {
    # Each label is read, tested for truth, hashed and compared while grouping.
    "aggregate, archetype whose truth empties its record": '''
        show(len(hostile("your_archetype", "bool").aggregate()))''',
    "aggregate, format whose hash empties its record": '''
        show(len(hostile("your_format", "hash").aggregate(your_format="Modern")))''',
    "aggregate, opponent whose equality empties its record": '''
        show(len(hostile("opp_archetype", "eq").aggregate()))''',
    "overview, match id whose truth empties its record and the store": '''
        show(hostile("match_uuid", "bool", in_games=True).overview()["total_games"])''',
    "overview, match id whose equality empties its record": '''
        show(hostile("match_uuid", "eq").overview()["window_games"])''',
    "filter and aggregate of a given list": '''
        store = hostile("opp_archetype", "hash", in_games=True)
        games = list(store._games)
        show([len(store._filter_by_window(games, "7d")), len(store._aggregate_filtered(games))])''',
    # The repeat test compares every stored id with the report's.
    "record_game, stored match id whose equality empties the store": '''
        store = hostile("match_uuid", "eq", in_games=True)
        store.record_game(your_archetype="A", your_format="B", opp_archetype="C", result="win",
                          match_uuid="m", game_index=1)
        show(store.total_games())''',
    "record_game, stored game index whose equality empties its record": '''
        store = hostile("game_index", "eq")
        store._games[0]["game_index"] = Label("1", store._games[0], None, "eq")
        store.record_game(your_archetype="A", your_format="B", opp_archetype="C", result="win",
                          match_uuid="m", game_index="1")
        show(store.total_games())''',
    "record_game, argument whose truth empties the store": '''
        store = hostile("opp_name", "bool")
        arg = Label("Izzet", {}, store._games, "bool")
        store.record_game(your_archetype=arg, your_format=arg, opp_archetype=arg, result="win", opp_name=arg)
        show(store.total_games())''',
    "save and prune of records holding labels": '''
        store = hostile("your_archetype", "hash", in_games=True)
        store._prune_locked()
        store._save_locked()
        store.reset()
        show(store.total_games())''',
    # The signature lookup walks the classifier's lists of entries.
    "signature lookup, entries whose reading empties their list": '''
        from service import kindsorter
        class Entry(dict):
            def get(self, key, default=None):
                self.owner.clear()
                return dict.get(self, key, default)
        entries = []
        for name in ("Other", "Izzet"):
            entry = Entry(name=name, signature_cards=["Card " + name])
            entry.owner = entries
            entries.append(entry)
        kindsorter.load_archetypes = lambda *fmt: {"x": entries, "y": [Entry(name="Izzet", signature_cards=[])]}
        show(tallyhall._signature_card_for_archetype("Izzet", "Modern"))''',
}

EXPECTED = {
    "aggregate, archetype whose truth empties its record": "1",
    "aggregate, format whose hash empties its record": "1",
    "aggregate, opponent whose equality empties its record": "1",
    "overview, match id whose truth empties its record and the store": "2",
    "overview, match id whose equality empties its record": "2",
    "filter and aggregate of a given list": "[2, 1]",
    "record_game, stored match id whose equality empties the store": "1",
    "record_game, stored game index whose equality empties its record": "2",
    "record_game, argument whose truth empties the store": "1",
    "save and prune of records holding labels": "0",
    "signature lookup, entries whose reading empties their list": '""',
}


@pytest.mark.parametrize("name", CASES)
def test_entry_points_survive_values_that_change_their_containers(tmp_path, name):
    code = SETUP + textwrap.dedent(CASES[name])
    # The stores the cases make go in the test's own folder.
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60,
                         env=dict(os.environ, TMPDIR=str(tmp_path)))
    assert out.returncode == 0, out.stderr
    assert out.stdout.strip().splitlines()[-1] == EXPECTED[name]
