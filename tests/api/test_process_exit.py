"""Page calls whose host collaborator is still running Python code when the
exit stops waiting for the threads: the interpreter ends those threads inside
the collaborator's call, and the process still exits cleanly."""
from process_exit import assert_exits_cleanly

SCRIPT = r"""
import sys, threading, time
from service import api, history

def keep_working(*args, **kwargs):
    while True:
        time.sleep(0.001)

class Busy:
    logout = signed_in_status = aggregate = total_games = staticmethod(keep_working)

api.save_config = history.list_matches = keep_working
bridge = api.Api(auth_mgr=Busy(), matchup_store=Busy(), config={})
for call in (bridge.logout, lambda: bridge.get_tallyhall("Modern", ""), lambda: bridge.accept_terms("v2"),
             bridge.get_match_history):
    threading.Thread(target=call, daemon=True).start()
time.sleep(float(sys.argv[1]))
"""


def test_exit_while_host_calls_keep_running_is_clean():
    assert_exits_cleanly(SCRIPT, runs=16)
