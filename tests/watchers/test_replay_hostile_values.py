"""The start-up replay reads draft values that a replaced parser may hand it:
values whose methods change the very containers being read. The replay must
survive them and see what Python's own loops would see. Each case runs in a
child process, so a crash fails the test instead of ending the run."""
import os
import subprocess
import sys
import textwrap

import pytest

# This folder, where the cases' helper (logtext) is.
HERE = os.path.dirname(os.path.abspath(__file__))

SETUP = textwrap.dedent('''
    import json, queue, sys, tempfile
    sys.path.insert(0, HERE)
    import service.watchers as watchers
    from logtext import pick, pack, sel

    class Entry:
        """A history entry whose .get empties the history it sits in."""
        def __init__(self, history, ids):
            self.history, self.ids = history, ids
        def get(self, key):
            self.history.clear()
            return [{"CatalogID": i} for i in self.ids]

    class Token(str):
        """A draft token whose comparison empties the pick it came from."""
        def __eq__(self, other):
            self.owner.clear()
            return str.__eq__(self, other)
        __hash__ = str.__hash__

    def run(lines, parse):
        watchers._parse_draft_json = parse
        events = queue.Queue()
        with tempfile.NamedTemporaryFile("w", suffix=".log", delete=False) as f:
            f.write("".join(lines))
        watchers.MtgoLogWatcher(events)._seek_to_end_of_existing(f.name)
        got = []
        while not events.empty():
            got.append(events.get())
        print(json.dumps([{k: v for k, v in e.items() if k != "data"} for e in got]))
''')

CASES = {
    # Python's `for entry in history` stops once the history is emptied under it.
    "history emptied by its first entry": ('''
        def parse(text):
            body = json.loads(text)
            if "PicksMade" in body:
                history = []
                history += [Entry(history, [7]), Entry(history, [8])]
                body["PicksMade"] = history
            return body
        run([pick("t", [sel(1)]), pick("t", picks_made=[0])], parse)
    ''', '[{"kind": "draft_picks_only", "token": "t", "picks": [7]}]'),
    "token comparison empties the pick": ('''
        def parse(text):
            body = json.loads(text)
            token = Token(body["DraftToken"])
            token.owner = body
            body["DraftToken"] = token
            return body
        run([pick("t", [sel(1)]), pick("t", [sel(2)]), pack("t", cards=[5])], parse)
    ''', '[{"kind": "draft_picks_only", "token": "t", "picks": [1, 2]}, '
         '{"kind": "draft_pack", "picks_count_hint": 2}]'),
}


@pytest.mark.parametrize("name", CASES)
def test_replay_survives_values_that_change_their_containers(tmp_path, name):
    body, expected = CASES[name]
    code = f"HERE = {HERE!r}\n" + SETUP + textwrap.dedent(body)
    # The log files the cases write go in the test's own folder.
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60,
                         env=dict(os.environ, TMPDIR=str(tmp_path)))
    assert out.returncode == 0, out.stderr
    assert out.stdout.strip().splitlines()[-1] == expected
