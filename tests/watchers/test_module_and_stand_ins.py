"""The module's load-time bindings and the stand-ins it reads through."""
import glob
import os
import shutil
import subprocess
import sys

import pytest

import service
from service import linesift, paths
from service.streamhook import Streamhook
from logtext import DONE, deck_used, game_state, pack, pick, sel


@pytest.mark.parametrize("missing", ["paths.py", "streamhook.py", "linesift.py"])
def test_module_fails_to_load_without_a_sibling(tmp_path, missing):
    package = tmp_path / "service"
    package.mkdir()
    here = os.path.dirname(service.__file__)
    for name in ["__init__.py", "paths.py", "streamhook.py", "linesift.py"] + \
            [os.path.basename(p) for p in glob.glob(os.path.join(here, "watchers.*.so"))]:
        if name != missing:
            shutil.copy(os.path.join(here, name), package / name)
    out = subprocess.run([sys.executable, "-c", "import service.watchers"], cwd=tmp_path,
                         env={**os.environ, "PYTHONPATH": str(tmp_path)}, capture_output=True, text=True)
    assert out.returncode != 0 and "ModuleNotFoundError" in out.stderr


@pytest.mark.parametrize("line, pattern, groups", [
    (game_state(3, 77, {"Players": []}), linesift.GAME_STATE_RE, ("3", "77", '{"Players": []}')),
    (deck_used("Alice Smith", 2, [1]), linesift.DECK_USED_RE, ("Alice Smith", "2", "[1]")),
    (pack("tok"), linesift.DRAFT_PACK_RE, None),
    (pick("tok", [sel(1)]), linesift.DRAFT_PICK_RE, None),
    (DONE, linesift.DRAFT_DONE_RE, None),
])
@pytest.mark.parametrize("ending", ["\n", "\r\n", ""])
def test_patterns_match_with_or_without_line_ends(line, pattern, groups, ending):
    m = pattern.search(line.rstrip("\n") + ending)
    assert m is not None
    if groups:
        assert m.groups() == groups


def test_parse_draft_json_accepts_objects_only():
    assert linesift._parse_draft_json('{"DraftToken": "t"}') == {"DraftToken": "t"}
    assert linesift._parse_draft_json("[1]") is None
    assert linesift._parse_draft_json("{broken") is None


def test_find_active_mtgo_log_names_the_text_log_once_it_exists(tmp_path, monkeypatch):
    monkeypatch.setattr(paths, "_game_root", str(tmp_path))
    assert linesift.find_active_mtgo_log() == ""
    log = tmp_path / "Logs" / "mtgo.log"
    log.parent.mkdir()
    log.write_text("")
    assert linesift.find_active_mtgo_log() == str(log)


def test_streamhook_returns_complete_event_lines_once(tmp_path):
    path = tmp_path / "Match_GameLog_ab.dat"
    path.write_text('{"kind": "start", "game": 1}\nnot json\n{"kind": "end", "res')
    tail = Streamhook(str(path))
    assert tail.poll() == [{"kind": "start", "game": 1}]
    with open(path, "a") as f:
        f.write('ult": "Alice wins the game"}\n')
    assert tail.poll() == [{"kind": "end", "result": "Alice wins the game"}]
    assert tail.poll() == []
