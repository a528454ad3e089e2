"""A host may drop an extension module from sys.modules and import it again,
as test suites do to get a module afresh. The import makes a new module
object and the first one may be freed: every call must still work, and the
module the host now holds governs the calls, as a fresh Python module's
globals govern its functions. Each case runs in a child process, since the
fault it guards against is a crash."""
import subprocess
import sys
import textwrap

import pytest

from child_process import UNBUFFERED_PYTHON
from sanitizer_report import report_start
from service._extension_modules import EXTENSION_MODULES

# One call per module that reads the module's own attributes (constants,
# patterns, sibling names) through `mod`. Each leaves no file outside `tmp`.
CALLS = {
    "watchers": "assert mod._uuid_from_path('Match_GameLog_0b9d2e4f-6a13-4d8e-a6c1-7c1e5a903f2b.dat')",
    "api": "assert mod.Api().get_deck_state()['is_stub']",
    "tallyhall": "mod.MatchupStore(tmp).record_game(your_archetype='a', your_format='f', opp_archetype='b', "
                 "result='win')",
    "poolwright": "assert mod.suggest_deck(_demo_data.picks(), _demo_data.ratings(), None)",
    "swapwise": "assert mod.suggest_sideboard(_demo_data.main_deck(), _demo_data.sideboard(), "
                "_demo_data.opponent_plays(), _demo_data.ratings())",
    "fieldlens": "assert mod.expected_sideboard({'side': [{'n': 'Searing Bolt', 'p': 30}]}, 1)",
    "auth": "mod.AuthManager({}, print).signed_in_status()",
    "telemetry": "mod.PERSIST_PATH = os.path.join(tmp, 'pending.json'); "
                 "mod.TelemetryCollector({}, lambda cfg: None).stop()",
}

# How the host comes to hold the module `mod` it calls through; `first` is
# the module object of the first import, called once before.
SHAPES = {
    "imported again": """
        del sys.modules[NAME]
        del first
        mod = importlib.import_module(NAME)
    """,
    "first object kept": """
        del sys.modules[NAME]
        importlib.import_module(NAME)
        mod = first
    """,
    "reloaded": """
        mod = importlib.reload(first)
        del first
    """,
}

PRELUDE = """
import gc, importlib, os, sys
from service import _demo_data
tmp = sys.argv[1]
NAME = {name!r}
first = importlib.import_module(NAME)
mod = first
{call}
"""


def run_child(script, tmp):
    # Unbuffered: a collector's thread may print while the child ends.
    proc = subprocess.run([*UNBUFFERED_PYTHON, "-X", "faulthandler", "-c", script, str(tmp)], capture_output=True,
                          text=True, timeout=120)
    assert proc.returncode == 0 and report_start(proc.stderr) is None, f"status {proc.returncode}: {proc.stderr}"
    return proc.stdout


def script_for(name, shape, then):
    body = PRELUDE.format(name=f"service.{name}", call=CALLS[name]) + textwrap.dedent(SHAPES[shape])
    # Several collections: the first object's last references may sit in
    # cycles; the calls then run twice, as a host calls again.
    return body + "for _ in range(3): gc.collect()\n" + textwrap.dedent(then)


@pytest.mark.parametrize("shape", SHAPES)
@pytest.mark.parametrize("name", EXTENSION_MODULES)
def test_a_module_imported_again_answers_its_calls(name, shape, tmp_path):
    call = CALLS[name]
    assert run_child(script_for(name, shape, f"{call}\n{call}\nprint('answered')\n"), tmp_path) == "answered\n"


# An attribute set on the module the latest import made (`latest`), and the
# call through `mod` it must govern, checked in the child.
GOVERNING = {
    "tallyhall store cap": ("tallyhall", """
        latest.MAX_GAMES = 2
        store = mod.MatchupStore(tmp)
        for _ in range(3):
            store.record_game(your_archetype='a', your_format='f', opp_archetype='b', result='win')
        print(store.total_games())
    """, "2"),
    "telemetry pending file": ("telemetry", """
        path = os.path.join(tmp, 'pending-of-the-new-module.json')
        latest.PERSIST_PATH = path
        collector = mod.TelemetryCollector({'user_anon_id': 'anon-1'}, lambda cfg: None)
        collector.set_enabled(True)
        collector.record('draft_pick', 'set', {'n': 1})
        collector.set_enabled(False)
        collector.stop()
        print(os.path.exists(path))
    """, "True"),
    "bridge stub deck": ("api", """
        latest._STUB_DECK = {'is_stub': 'of the new module'}
        print(mod.Api().get_deck_state()['is_stub'])
    """, "of the new module"),
    "deck size": ("poolwright", """
        latest.TARGET_SPELLS = 20
        print(mod.suggest_deck(_demo_data.picks(), _demo_data.ratings(), None)['main_count'])
    """, "20"),
}


@pytest.mark.parametrize("case", GOVERNING)
def test_an_attribute_of_the_module_imported_again_governs_its_calls(case, tmp_path):
    name, then, printed = GOVERNING[case]
    then = "latest = sys.modules[NAME]\n" + textwrap.dedent(then)
    # Through a first object the host kept, the calls read the latest module too.
    for shape in ("imported again", "first object kept"):
        folder = tmp_path / shape
        folder.mkdir()
        assert run_child(script_for(name, shape, then), folder).splitlines()[-1] == printed, shape
