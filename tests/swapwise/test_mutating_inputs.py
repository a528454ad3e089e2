"""Inputs whose own methods change the caller's lists and dicts while the
advisor reads them. Each case runs in a child process, so a crash of the
interpreter fails the case instead of ending the run; raising an error is fine,
as Python code would."""
import os
import subprocess
import sys
import textwrap

import pytest

_PRELUDE = textwrap.dedent("""
    from service import _demo_data, swapwise as sw

    main, side, plays = _demo_data.main_deck(), _demo_data.sideboard(), _demo_data.opponent_plays()
    ratings, tables = _demo_data.ratings(), _demo_data.pair_ratings()
    mine, theirs = sw.infer_pairs(main, plays)

    class Clearing(float):
        # A rating that empties `target` the first time it is read as a number.
        def __new__(cls, value, target):
            self = super().__new__(cls, value)
            self.target = target
            return self
        def __float__(self):
            self.target.clear()
            return float.__float__(self)

    def clearing_table(table):
        # A copy of a color-pair table whose every gih_wr empties its "cards" map.
        cards = {}
        for name, row in table["cards"].items():
            row = dict(row)
            if row.get("gih_wr") is not None:
                row["gih_wr"] = Clearing(row["gih_wr"], cards)
            cards[name] = row
        return dict(table, cards=cards)
""")

# (case id, the code run after the prelude)
CASES = [
    ("expect_list_table_cleared_by_a_rating",
     "sw._expect_list(clearing_table(tables[theirs]), plays)"),
    ("suggest_sideboard_opponent_table_cleared_by_a_rating",
     "sw.suggest_sideboard(main, side, plays, ratings, tables[mine], clearing_table(tables[theirs]))"),
    ("suggest_sideboard_own_table_cleared_by_a_rating",
     "sw.suggest_sideboard(main, side, plays, ratings, clearing_table(tables[mine]), tables[theirs])"),
    ("suggest_sideboard_ratings_cleared_by_a_rating",
     "sw.suggest_sideboard(main, side, plays, clearing_table(ratings), None, None)"),
    ("deck_cleared_by_the_card_index",
     "sw.lookup_local = lambda cid: main.clear() or side.clear() or plays.clear()\n"
     "sw.suggest_sideboard(main, side, plays, ratings, tables[mine], tables[theirs])"),
    ("deck_cleared_by_a_count",
     "class Count(int):\n"
     "    def __gt__(self, other):\n"
     "        main.clear()\n"
     "        return int(self) > other\n"
     "main[0]['count'] = Count(main[0]['count'])\n"
     "sw.suggest_sideboard(main, side, plays, ratings, tables[mine], tables[theirs])"),
    ("census_cleared_by_its_own_field",
     "census = {'cards_observed': 12, 'creatures': 6, 'fliers': 0, 'artifacts': 0, 'equipment': 0,\n"
     "          'enchantments': 0, 'removal_seen': 0, 'bombs': ['X'], 'top_colors': 'WU',\n"
     "          'creature_ratio': 0.5}\n"
     "census['avg_cmc'] = Clearing(3.0, census)\n"
     "sw.suggest_sideboard(main, side, [], None, None, None, census)"),
    ("pair_tally_cleared_by_a_count",
     "tally = {}\n"
     "tally.update({'W': Clearing(2.0, tally), 'U': 3.0})\n"
     "sw._canonical_pair(tally)"),
]


@pytest.mark.parametrize("code", [c for _, c in CASES], ids=[i for i, _ in CASES])
def test_the_interpreter_survives(code):
    script = _PRELUDE + "\ntry:\n" + textwrap.indent(code, "    ") + \
        "\nexcept Exception as e:\n    print('raised', type(e).__name__)\nprint('survived')\n"
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=dict(os.environ),
                         timeout=60)
    assert run.returncode == 0 and "survived" in run.stdout, (run.returncode, run.stdout, run.stderr[-2000:])
