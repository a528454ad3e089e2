"""The backend that the cross-module tests' child processes talk to, served by
the test's own process: a child then imports nothing that serving needs."""
import pytest

from local_server import QuietHandler, serve

# One answer that every module's request can read: a sign-in's start, an
# approved sign-in, an account, an archetype index, a player history.
ANSWER = (b'{"device_code": "d", "user_code": "U", "verification_uri": "", "interval": 1, '
          b'"status": "approved", "token": "t2", "email": "e@x", "archetypes": [], "entries": []}')


class Backend(QuietHandler):
    """Answers every request under /answers with ANSWER; rejects every other
    one as an expired sign-in is rejected (401)."""

    def _take(self):
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        if self.path.startswith("/answers/"):
            self.answer(200, ANSWER)
        else:
            self.answer(401, b'{"error": "expired"}')

    do_GET = do_POST = _take


@pytest.fixture(scope="module")
def backend():
    """The backend's base address: requests under <base>/answers are
    answered, those under <base>/rejects rejected."""
    server, base = serve(Backend)
    yield base
    server.shutdown()
    server.server_close()
