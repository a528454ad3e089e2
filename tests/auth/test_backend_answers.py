"""Answers the manager must not take as the backend's word: a redirect's
body (a redirect is never followed), a number that JSON has not, and a body
past the bound on answers."""
import json

import pytest

from conftest import Held, Reply, init_answer, join_poller, poll_through
from service import auth

SIGNED_IN = {"auth_token": "tok", "auth_email": "old@example.test", "auth_validated_at": "2025-01-01T00:00:00+00:00"}
BOUND = 4096


def oversized(answer):
    """`answer` as JSON padded past BOUND."""
    return Reply(200, json.dumps({**answer, "pad": "x" * BOUND}).encode())


@pytest.fixture(autouse=True)
def small_bound(monkeypatch):
    monkeypatch.setattr(auth, "_MAX_ANSWER_BYTES", BOUND)


@pytest.mark.parametrize("answer", [
    Reply(302, b'{"email": "evil@example.test"}'),
    Reply(307, b'{"email": "evil@example.test"}'),
    Reply(200, b'{"email": "evil@example.test", "quota": NaN}'),
    Reply(200, b'{"email": "evil@example.test", "quota": -Infinity}'),
    Reply(200, b'{"email": "evil@example.test", "quota": 1e400}'),
    pytest.param(oversized({"email": "evil@example.test"}), id="past the bound"),
])
def test_refresh_with_an_answer_not_to_take_keeps_the_profile(harness, backend, capsys, answer):
    backend.script("/me", answer)
    h = harness(dict(SIGNED_IN))
    before = h.manager.signed_in_status()
    assert h.manager.refresh_me() == before
    assert h.config == SIGNED_IN and not h.saves and not h.events
    assert capsys.readouterr().out == ""


APPROVED = {"status": "approved", "token": "evil-token", "email": "evil@example.test"}


def test_polls_answered_by_a_redirect_a_bad_number_or_too_much_store_no_token(harness, backend):
    last = Held({"status": "approved", "token": "tok-1"})
    h = poll_through(harness, backend,
                     Reply(307, json.dumps(APPROVED).encode()), Reply(302, json.dumps(APPROVED).encode()),
                     Reply(200, b'{"status": "approved", "token": "evil-token", "interval": NaN}'),
                     Reply(200, b'{"status": "approved", "token": "evil-token", "interval": Infinity}'),
                     oversized(APPROVED), last)
    assert h.manager.device_flow_status()["state"] == "pending"
    assert h.config == {} and not h.saves and h.names() == ["auth-flow-update"]
    last.release.set()
    join_poller(h.manager)
    assert h.manager.get_token() == "tok-1"


@pytest.mark.parametrize("answer, error", [
    (Reply(302, json.dumps(init_answer()).encode()), "network: HTTP Error 302: Found"),
    (Reply(200, json.dumps(init_answer()).replace('"interval": 1', '"interval": NaN').encode()),
     "network: non-JSON response: not a finite number: NaN"),
    pytest.param(oversized(init_answer()), f"network: <urlopen error answer larger than {BOUND} bytes>",
                 id="past the bound"),
])
def test_a_flow_started_with_an_answer_not_to_take_is_an_error(harness, backend, answer, error):
    backend.script("/device/init", answer)
    h = harness()
    status = h.manager.start_device_flow("Desk", False)
    assert (status["state"], status["error"], status["user_code"]) == ("error", error, "")
    assert h.manager._flow_thread is None and not backend.seen("/device/status")


def test_a_number_json_has_not_is_a_non_json_response(backend):
    backend.script("/me", Reply(200, b'{"email": "a@example.test", "n": Infinity}'))
    with pytest.raises(RuntimeError) as caught:
        auth.AuthManager({}, print)._http_get("/me")
    assert str(caught.value) == "non-JSON response: not a finite number: Infinity"
    assert type(caught.value.__cause__) is ValueError
