"""Threads that the interpreter ends at exit inside any call of Python code,
not only inside the module's own calls of the host's code: a sibling's first
import, a settings mapping's methods while other threads wait for the sign-in
manager's lock, rows that are mappings but not dicts, a row whose `get` never
returns, and module functions that never stop for the exit. Every exit is
clean, with no sanitizer report."""
import pytest

from process_exit import assert_exits_cleanly

COMMON = r"""
import sys, threading, time

def keep_working(*args, **kwargs):
    while True:
        time.sleep(0.001)

def on_threads(*calls):
    # Each call again and again on a daemon thread of its own, as a host's or
    # a page's threads would make it.
    for call in calls:
        def loop(call=call):
            while True:
                call()
        threading.Thread(target=loop, daemon=True).start()

def run_until_exit():
    time.sleep(0.02 + float(sys.argv[1]))
"""

# The history sibling found first is one whose import never ends.
SIBLING_FIRST_IMPORT = r"""
import os, tempfile
import service
from service import api

slow = tempfile.mkdtemp()
with open(os.path.join(slow, "history.py"), "w") as f:
    f.write("import time\nwhile True:\n    time.sleep(0.001)\n")
service.__path__.insert(0, slow)
sys.modules.pop("service.history", None)
bridge = api.Api(config={})
on_threads(bridge.get_match_history, bridge.get_match_history)
"""

# The sign-out and the token save change the settings under the manager's
# lock; the page threads wait for that lock meanwhile.
SETTINGS_POP = r"""
from service import api, auth

class SlowSettings(dict):
    pop = keep_working

manager = auth.AuthManager(SlowSettings(auth_token="t"), lambda config: None)
bridge = api.Api(auth_mgr=manager, config={})
on_threads(manager.logout, manager.signed_in_status, bridge.get_auth_status, manager.get_token)
"""

SETTINGS_SETITEM = r"""
from service import api, auth

class SlowSettings(dict):
    __setitem__ = keep_working

manager = auth.AuthManager(SlowSettings(), lambda config: None)
bridge = api.Api(auth_mgr=manager, config={})
on_threads(lambda: manager._save_token("t", "e@x"), manager.signed_in_status, bridge.get_auth_status,
           manager.get_token)
"""

RECOGNITION = r"""
from collections import UserDict
from service import fieldlens

fieldlens.lookup_local = fieldlens.lookup_by_name = lambda key: None
observed = [UserDict(cat_id=0, name=name) for name in ("a", "b", "c")]
entry = {"name": "A", "signature": [UserDict(n="a", w=1.0), UserDict(n="b", w=1.0)],
         "main": [UserDict(n="c", c=4, p=50)], "side": [UserDict(n="d", c=2, p=60)]}
index = {"archetypes": [entry]}
on_threads(lambda: fieldlens.identify_from_observed(observed, index),
           lambda: fieldlens.identify_from_observed(observed, UserDict(index)),
           lambda: fieldlens.expected_sideboard(UserDict(entry)))
"""

ROW_GET_NEVER_RETURNS = r"""
from collections import UserDict
from service import fieldlens

class Stuck(UserDict):
    get = keep_working

fieldlens.lookup_local = fieldlens.lookup_by_name = lambda key: None
observed = [{"cat_id": 0, "name": "a"}, Stuck(), {"cat_id": 0, "name": "b"}]
index = {"archetypes": [{"name": "A", "signature": [{"n": "a", "w": 1.0}, Stuck()]}]}
on_threads(lambda: fieldlens.identify_from_observed(observed, index),
           lambda: fieldlens.identify_from_observed([{"name": "a"}, {"name": "b"}], index),
           lambda: fieldlens.expected_sideboard({"side": [{"n": "x", "p": 90}, Stuck()]}))
"""

FUNCTIONS_WITHOUT_A_SECTION = r"""
import tempfile
from service import fieldlens, paths

root = tempfile.mkdtemp()
paths.point_at(game_root=root, config_dir=root)
import json
with open(fieldlens._cache_path("Modern"), "w") as f:
    json.dump({"_fetched_at": time.time(), "index": {"archetypes": [{"name": "A", "main": [{"n": "a", "p": 0.5}]}]}}, f)
on_threads(lambda: fieldlens._cache_path("Modern"), lambda: fieldlens._cache_path("Pioneer"),
           lambda: fieldlens.fetch_format_index("Modern", True), lambda: fieldlens.fetch_format_index("Legacy", True))
"""


@pytest.mark.parametrize("script", [
    SIBLING_FIRST_IMPORT, SETTINGS_POP, SETTINGS_SETITEM, RECOGNITION, ROW_GET_NEVER_RETURNS,
    FUNCTIONS_WITHOUT_A_SECTION,
], ids=["sibling first import", "settings pop", "settings setitem", "mapping rows", "row get never returns",
        "functions without a section"])
def test_exit_inside_any_call_is_clean(script):
    assert_exits_cleanly(COMMON + script + "run_until_exit()\n", runs=24)
