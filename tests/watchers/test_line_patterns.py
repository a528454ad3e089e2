"""The stand-in parser's line patterns: the groups of the plain patterns, in
time linear in the line's length."""
import random
import subprocess
import sys

import pytest

from service import linesift

# The patterns written plainly: what the stand-in's patterns must give.
PLAIN = {
    "GAME_STATE_RE": r"Twitch Info\|Game Play Status Update game=(\d+) match=(\d+) (\{.*\})\s*$",
    "DRAFT_PACK_RE": r"Draft pack shown: (\{.*\})\s*$",
    "DRAFT_PICK_RE": r"Draft pick made: (\{.*\})\s*$",
    "DRAFT_DONE_RE": r"Draft complete\b",
    "DECK_USED_RE": r"Deck used by (.+?) in game (\d+): (\S.*?)\s*$",
}

PIECES = ["Twitch Info|Game Play Status Update game=", "1", "23", " match=", "{", "}", "[]", " ", "  ", "\t",
          "\n", "\r", "\r\n", "\u2028", "\x85", "\u3000", "Draft pack shown: ", "Draft pick made: ",
          "Draft complete", "Deck used by ", " in game ", ": ", "x", "\u00e9"]


def test_patterns_give_the_plain_patterns_groups():
    import re
    plain = {name: re.compile(text) for name, text in PLAIN.items()}
    rng = random.Random(17)
    for _ in range(40_000):
        line = "".join(rng.choice(PIECES) for _ in range(rng.randrange(1, 12)))
        for name, reference in plain.items():
            want, got = reference.search(line), getattr(linesift, name).search(line)
            assert (want and want.groups()) == (got and got.groups()), (name, line)


# Long lines repeating what a pattern starts with, that it must give up on in
# one pass: tried again from every place, each takes minutes.
LEADS = ["Deck used by ", "Deck used by a in game 1: x" + " " * 40,
         "Twitch Info|Game Play Status Update game=1 match=2 {", "Draft pack shown: {", "Draft pick made: {",
         "Draft pack shown: {} x", " "]

PROBE = """
import sys
from service import linesift
for lead in %r:
    line = lead * (1_000_000 // len(lead)) + "y"
    for name in %r:
        getattr(linesift, name).search(line)
print("searched")
"""


def test_long_lines_repeating_a_patterns_lead_are_searched_in_one_pass():
    code = PROBE % (LEADS, list(PLAIN))
    try:
        out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=120)
    except subprocess.TimeoutExpired:
        pytest.fail("a pattern backtracks over a long line")
    assert out.stdout == "searched\n", out.stderr
