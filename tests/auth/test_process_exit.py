"""The manager's threads never crash the process as it exits, whether they
wait between polls or are in the middle of a request."""
from process_exit import assert_exits_cleanly, with_backend

SCRIPT = r"""
import socket, sys, time
from service import auth
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(8)  # never accepts: every request waits for its time-out
auth.AUTH_API_BASE = "http://127.0.0.1:%d/api/auth" % silent.getsockname()[1]
auth.HTTP_TIMEOUT_S = 0.02
auth._ME_FIRST_WAIT_S = 0
auth.ME_REFRESH_INTERVAL_S = 0.001
m = auth.AuthManager({"auth_token": "t"}, lambda config: None)
real_post = m._http_post
def post(path, fields):
    if path == "/device/init":
        return {"device_code": "d", "user_code": "U", "verification_uri": "", "interval": 1}
    return real_post(path, fields)
m._http_post = post
m.start()
m.start_device_flow("Desk", False)
time.sleep(float(sys.argv[1]))
"""


def test_exit_while_the_threads_run_is_clean():
    assert_exits_cleanly(SCRIPT, runs=16)


# The sign-in's backend keeps it pending; it is served by the test's own
# process (see process_exit.with_backend).
SIGN_IN_BACKEND = r"""
import json, sys, threading, time
from service import api, auth
auth.AUTH_API_BASE = BACKEND + "/pending/api/auth"
"""


# Pages start the sign-in on the web view's worker threads, through the
# bridge and straight on the manager, while listeners run Python code of
# their own; the process ends under them.
PAGE_SIGN_IN_SCRIPT = SIGN_IN_BACKEND + r"""manager = auth.AuthManager({}, lambda config: None)
manager.add_listener(lambda event, payload: json.dumps([event, payload] * 20))
bridge = api.Api(auth_mgr=manager)

def page(start):
    while True:
        start()
        bridge.get_login_flow()

for start in (bridge.start_login, bridge.start_login, lambda: manager.start_device_flow("Desk", False)):
    threading.Thread(target=page, args=(start,), daemon=True).start()
time.sleep(float(sys.argv[1]))
"""


def test_exit_while_pages_start_the_sign_in_is_clean(child_backend):
    assert_exits_cleanly(with_backend(PAGE_SIGN_IN_SCRIPT, child_backend), runs=24)


# A listener that is still running Python code when the exit stops waiting for
# the threads (here on the page thread that started the sign-in): the
# interpreter ends that thread inside the listener, and the process still
# exits cleanly.
BUSY_LISTENER_SCRIPT = SIGN_IN_BACKEND + r"""
manager = auth.AuthManager({}, lambda config: None)

def keep_working(event, payload):
    while True:
        time.sleep(0.001)

manager.add_listener(keep_working)
threading.Thread(target=lambda: manager.start_device_flow("Desk", False), daemon=True).start()
time.sleep(float(sys.argv[1]))
"""


def test_exit_while_listeners_keep_running_is_clean(child_backend):
    assert_exits_cleanly(with_backend(BUSY_LISTENER_SCRIPT, child_backend), runs=16)


# Once threading's shutdown has begun (here in an atexit handler) the
# manager's threads are refused, as CPython 3.12 and later refuse them
# (process_exit.py): the sign-in ends in "error" with the refusal, as when the
# system has no thread to give, and the account refresh does not start.
REFUSED_AT_EXIT_SCRIPT = r"""
import atexit
from service import auth
manager = auth.AuthManager({"auth_token": "t"}, lambda config: None)
manager._http_post = lambda path, fields: {"device_code": "d", "user_code": "U", "verification_uri": "", "interval": 1}

def at_exit():
    status = manager.start_device_flow("Desk", False)
    print("sign-in", status["state"] + ":", status["error"], "- no poller:", manager._flow_thread is None)
    try:
        manager.start()
    except RuntimeError as e:
        print("refresh:", e)

atexit.register(at_exit)
"""


def test_threads_asked_for_once_the_exit_has_begun_are_refused():
    refused = "can't create new thread at interpreter shutdown"
    assert_exits_cleanly(REFUSED_AT_EXIT_SCRIPT, runs=1,
                         output=f"sign-in error: {refused} - no poller: True\nrefresh: {refused}\n")
