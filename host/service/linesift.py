"""Stand-in for the host's log-parser module: where the game client's text log
is, the patterns of its lines that the watchers turn into events, and the
parser of draft JSON.

Each pattern matches a line found anywhere in it, with or without its line
end (CR LF or LF) still attached.
"""
import json
import os
import re

from service import paths

# Each pattern that can fail late in a line commits to the first place in it
# where its fixed lead text fits ("(?m:^)(?>.*?lead)"): when a line matches
# at all it matches there, and a line that does not match is then given up
# after one pass instead of being tried again from every later place, which
# took quadratic time on a long line repeating the lead. A trailing run of
# whitespace is skipped from its last non-space character for the same
# reason. The groups are what the plain patterns give.

# "... Twitch Info|Game Play Status Update game=<game> match=<match> <json>"
GAME_STATE_RE = re.compile(
    r"(?m:^)(?>.*?Twitch Info\|Game Play Status Update game=(\d+) match=(\d+) (?=\{))(\{.*\})\s*$")
# "... Draft pack shown: <json>"
DRAFT_PACK_RE = re.compile(r"(?m:^)(?>.*?Draft pack shown: (?=\{))(\{.*\})\s*$")
# "... Draft pick made: <json>"
DRAFT_PICK_RE = re.compile(r"(?m:^)(?>.*?Draft pick made: (?=\{))(\{.*\})\s*$")
# "... Draft complete, moving to deck building"
DRAFT_DONE_RE = re.compile(r"Draft complete\b")
# "... Deck used by <player> in game <game>: <json list or object>"
DECK_USED_RE = re.compile(r"(?m:^)(?>.*?Deck used by )(.+?) in game (\d+): (\S(?:.*\S)?)\s*$")


def find_active_mtgo_log():
    """The game client's current text log (Logs/mtgo.log), or ""."""
    path = paths.text_log_path()
    return path if os.path.isfile(path) else ""


def _parse_draft_json(text):
    """The draft JSON as a dictionary, or None for text that is not one."""
    try:
        value = json.loads(text)
    except (TypeError, ValueError, RecursionError):
        return None
    return value if isinstance(value, dict) else None
