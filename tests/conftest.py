"""Shared by every suite: this folder is on the import path, so the suites'
test helpers (local_server, process_exit, sanitizer_report) import by name.

It also serves the backend that tests' child processes talk to, from the
test's own process: a child then imports nothing that serving needs, and
never starts a server thread of its own as it ends (CPython 3.11 can crash
when a thread starts just as the interpreter finalizes)."""
import pytest

from local_server import CannedBackend

# One answer that every module's request can read: a sign-in's start, an
# approved sign-in, an account, an archetype index, a player history.
ANSWER = (b'{"device_code": "d", "user_code": "U", "verification_uri": "", "interval": 1, '
          b'"status": "approved", "token": "t2", "email": "e@x", "archetypes": [], "entries": []}')
# A sign-in's start, and the answer to the other requests of a sign-in that
# stays pending.
SIGN_IN_START = b'{"device_code": "d", "user_code": "U", "verification_uri": "", "interval": 1}'
PENDING = b'{"status": "pending"}'


def child_answer(method, path):
    """The answer to a request by the first part of its path:
    - /answers: ANSWER;
    - /empty: an empty object, as an intake that takes events answers;
    - /pending: a sign-in that stays pending: SIGN_IN_START to a request to
      .../device/init, PENDING to every other one;
    - anything else (/rejects): 401, as an expired sign-in is rejected."""
    kind = path.split("/")[1]
    if kind == "answers":
        return 200, ANSWER
    if kind == "empty":
        return 200, b"{}"
    if kind == "pending":
        return 200, SIGN_IN_START if path.endswith("/device/init") else PENDING
    return 401, b'{"error": "expired"}'


@pytest.fixture(scope="module")
def child_backend():
    """The backend's base address: requests under <base>/answers, <base>/empty
    and <base>/pending are answered as child_answer says, those under
    <base>/rejects rejected."""
    backend = CannedBackend(child_answer)
    yield backend.base
    backend.close()
