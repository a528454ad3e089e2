"""Lines no pattern can match are passed over without asking the patterns:
the replay and the tail give exactly the events and printed lines they give
when every line is offered to the patterns."""
import contextlib
import io
import queue
import random
import re
import time

import pytest

import service.watchers as watchers
from logtext import DONE, NOISE, deck_used, game_state, pack, pick, sel

NAMES = ["GAME_STATE_RE", "DECK_USED_RE", "DRAFT_PACK_RE", "DRAFT_PICK_RE", "DRAFT_DONE_RE"]


class Unsifted:
    """A pattern behind an object of another type: nothing can be read of its
    texts, so every line is offered to it."""

    def __init__(self, pattern):
        self.search = pattern.search


PATTERN_SETS = {
    "stand-in": {},
    "alternation, optional parts, classes, anchors": {
        "GAME_STATE_RE": r"(?:Twitch Info|Status Feed)\|Game Play Status Update game=(\d+) match=(\d+) (\{.*\})",
        "DECK_USED_RE": r"^(?:\d\d:){2}\d\d \[INF\] Deck (?:used|played)? by ([\w ]+) in game (\d+): (\[.*\])\s*$",
        "DRAFT_PACK_RE": r"Draft pack (?:shown|seen)[:;] (\{.*\})$",
        "DRAFT_PICK_RE": r"(?:Draft pick made|Pick (?:made|taken)+): (\{.*\})\s*\Z",
        "DRAFT_DONE_RE": r"Draft\s?complete\b|(?:moving to|entering) deck building",
    },
    "case-insensitive parts and flags": {
        "GAME_STATE_RE": re.compile(r"twitch info\|game play status update game=(\d+) match=(\d+) (\{.*\})", re.I),
        "DECK_USED_RE": r"(?i:deck used) by (.+?) in game (\d+): (\S.*?)\s*$",
        "DRAFT_PACK_RE": r"(?x) Draft \s pack \s shown: \s (\{.*\})",
        "DRAFT_PICK_RE": r"Draft pick made: (\{.*\})",
        "DRAFT_DONE_RE": r"Draft complete",
    },
    "texts with replacement characters and line ends": {
        "GAME_STATE_RE": r"Twitch Info\|Game Play Status Update game=(\d+) match=(\d+) (\{.*\})",
        "DECK_USED_RE": r"(\w+) (\d+) (\[\]) deck announced\r\n",
        "DRAFT_PACK_RE": r"Draft pack shown: (\{.*\})",
        "DRAFT_PICK_RE": r"pick\ufffd|Draft pick made: (\{.*\})",
        "DRAFT_DONE_RE": r"complete\r\n|complete\x85|complete\u2028|é\x0b",
    },
    "a pattern without any text": {
        "DRAFT_DONE_RE": r"(?:Draft|Done)*",
    },
}

BREAKS = ["\n", "\r\n", "\r", "\x0b", "\x0c", "\x1c", "\x1d", "\x1e", "\x85", "\u2028", "\u2029"]
TOKEN = "3b2a1c0d-draft"


def random_log(rng):
    """Log text as bytes: whole event lines, noise, pieces of the patterns'
    texts, every line break, and bytes that are not UTF-8."""
    pieces = [
        lambda: game_state(rng.randrange(9), 42, {"Players": [{"Name": "Al\u00e9"}]}),
        lambda: "12:00:00 [INF] Twitch Info|Game Play Status Update game=1 match=2 {bad}\n",
        lambda: deck_used(rng.choice(["Al", "Bo b", "\u00c9va"]), rng.randrange(5), [{"CatalogID": rng.randrange(9)}]),
        lambda: pack(rng.choice([TOKEN, None]), cards=tuple(range(rng.randrange(3)))),
        lambda: pick(TOKEN, [sel(rng.randrange(50), rng.random() < 0.2)]),
        lambda: pick(TOKEN, picks_made=[{"Selections": [sel(7)]}]) if rng.random() < 0.1 else pick(None, [sel(1)]),
        lambda: DONE, lambda: NOISE, lambda: NOISE, lambda: "Draft pack seen; {}\n",
        lambda: "12:00:00 Status Feed|Game Play Status Update game=3 match=4 {}\n",
        lambda: "Pick takentaken: {\"DraftToken\": \"x\"}\n", lambda: "entering deck building",
        lambda: "Draft com", lambda: "plete", lambda: "Deck used", lambda: " by Al in game 1: []",
        lambda: "Twitch Info|", lambda: "complete", lambda: "pick", lambda: "\u00e9", lambda: "DRAFT COMPLETE",
        lambda: "deck USED by Zed in game 3: [1]", lambda: "twitch INFO|Game Play Status Update game=5 match=6 {}",
        lambda: b"\xff", lambda: b"\xe2\x80", lambda: b"\xc2", lambda: b"pick\xff", lambda: b"\xef\xbf\xbd",
        lambda: "   ", lambda: "{", lambda: "}", *[lambda: f"Al {rng.randrange(9)} [] deck announced" + rng.choice(BREAKS)] * 3,
    ] + [lambda b=b: b for b in BREAKS] * 2
    out = bytearray()
    for _ in range(rng.randrange(1, 60)):
        piece = rng.choice(pieces)()
        out += piece if isinstance(piece, bytes) else piece.encode()
    return bytes(out)


def use_patterns(monkeypatch, texts, sifted):
    for name in NAMES:
        pattern = texts.get(name, getattr(watchers, name))
        if isinstance(pattern, str):
            pattern = re.compile(pattern)
        elif isinstance(pattern, Unsifted):
            pattern = re.compile(pattern.search.__self__.pattern, pattern.search.__self__.flags)
        monkeypatch.setattr(watchers, name, pattern if sifted else Unsifted(pattern))


class EndCycles(Exception):
    pass


def drained(q):
    out = []
    while not q.empty():
        out.append(q.get())
    return out


def run_watcher(path, log, cuts):
    """The replay of the log's part before the first cut, then one tail cycle
    per further part: the events queued and the lines printed."""
    path.write_bytes(log[:cuts[0]])
    events = queue.Queue()
    w = watchers.MtgoLogWatcher(events)
    out = io.StringIO()
    parts = [log[a:b] for a, b in zip(cuts, cuts[1:] + [len(log)])]

    def sleep(_seconds):
        raise EndCycles

    with contextlib.redirect_stdout(out):
        for part in [b""] + parts:
            with open(path, "ab") as f:
                f.write(part)
            with pytest.raises(EndCycles):
                w.run()
    return drained(events), out.getvalue(), w._offset


@pytest.mark.parametrize("pattern_set", list(PATTERN_SETS))
def test_sifted_lines_give_what_every_line_gives(pattern_set, tmp_path, monkeypatch):
    path = tmp_path / "mtgo.log"
    monkeypatch.setattr(watchers, "find_active_mtgo_log", lambda: str(path))
    monkeypatch.setattr(time, "sleep", lambda _s: (_ for _ in ()).throw(EndCycles()))
    rng = random.Random(pattern_set)
    events = 0
    for _ in range(80):
        log = random_log(rng)
        # The first cut ends what the replay reads; the tail reads the rest in parts.
        cuts = sorted({rng.randrange(len(log) + 1) for _ in range(rng.randrange(1, 5))})
        if rng.random() < 0.5:
            cuts = [len(log)]  # everything through the replay
        results = []
        for sifted in (True, False):
            use_patterns(monkeypatch, PATTERN_SETS[pattern_set], sifted)
            results.append(run_watcher(path, log, cuts))
        assert results[0] == results[1], (log, cuts)
        events += len(results[0][0])
    assert events > 100  # the comparison is about lines that make events
