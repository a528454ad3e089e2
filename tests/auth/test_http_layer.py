"""The JSON-over-HTTP layer every backend request of the manager goes through."""
import urllib.error
import urllib.request

import pytest

from conftest import Reply
from interrupted_request import BACKENDS, REQUEST_TIMEOUT_S, SIGNALS, WaitingBackend, interrupt
from service import auth


@pytest.fixture
def manager():
    return auth.AuthManager({}, print)


def test_post_sends_json_with_the_named_headers(backend, manager):
    backend.script("/device/init", {"ok": "é"})
    assert manager._http_post("/device/init", {"device_name": "Bürо PC"}) == {"ok": "é"}
    seen = backend.seen()[0]
    assert (seen.method, seen.path, seen.body) == ("POST", "/device/init", {"device_name": "Bürо PC"})
    assert seen.header("Accept") == "application/json" and seen.header("Content-Type") == "application/json"
    assert seen.header("Authorization") is None and seen.header("User-Agent") is None


def test_get_sends_the_bearer_token_only_when_there_is_one(backend, manager):
    backend.script("/me", {})
    manager._http_get("/me")
    manager._http_get("/me", "")
    manager._http_get("/me", "abc")
    assert [s.header("Authorization") for s in backend.seen()] == [None, None, "Bearer abc"]
    assert all(s.method == "GET" and s.body is None for s in backend.seen())


def test_base_address_is_read_at_each_use(backend, manager, monkeypatch):
    backend.script("/elsewhere/me", {"where": "elsewhere"})
    monkeypatch.setattr(auth, "AUTH_API_BASE", backend.base + "/elsewhere")
    assert manager._http_get("/me") == {"where": "elsewhere"}


def test_http_call_takes_a_prepared_request(backend, manager):
    backend.script("/me", {"fine": True})
    req = urllib.request.Request(backend.base + "/me", headers={"X-Extra": "1"}, method="GET")
    assert manager._http_call(req) == {"fine": True}
    assert backend.seen()[0].header("X-Extra") == "1"


@pytest.mark.parametrize("body, kind", [
    (b"[1, 2]", "expected a JSON object, got array"),
    (b'"text"', "expected a JSON object, got string"),
    (b"3.5", "expected a JSON object, got number"),
    (b"true", "expected a JSON object, got boolean"),
    (b"", "Expecting value"),
    (b"<html><body>Bad gateway</body></html>", "Expecting value"),
    (b"\xff\xfe{}", "codec can't decode"),
])
def test_answers_that_are_not_an_object_are_refused(backend, manager, body, kind):
    backend.script("/me", Reply(200, body))
    with pytest.raises(RuntimeError) as caught:
        manager._http_get("/me")
    assert str(caught.value).startswith("non-JSON response: ") and kind in str(caught.value)
    assert caught.value.__cause__ is not None


def test_null_answer_is_none(backend, manager):
    backend.script("/me", Reply(200, b"null"))
    assert manager._http_get("/me") is None


def test_error_statuses_and_transport_failures_pass_unchanged(backend, manager, monkeypatch):
    backend.script("/device/status", Reply(500, b"{}"))
    with pytest.raises(urllib.error.HTTPError) as caught:
        manager._http_post("/device/status", {"device_code": "x"})
    assert caught.value.code == 500
    monkeypatch.setattr(auth, "AUTH_API_BASE", "http://127.0.0.1:9/api/auth")
    with pytest.raises((urllib.error.URLError, OSError)):
        manager._http_get("/me")


def test_arguments_of_the_wrong_type_are_refused_before_any_request(backend, manager):
    for call in (lambda: manager._http_post(b"/me", {}), lambda: manager._http_post("/me", [("a", 1)]),
                 lambda: manager._http_get(None), lambda: manager._http_get("/me", 5)):
        with pytest.raises(TypeError):
            call()
    assert not backend.seen()


@pytest.mark.parametrize("call", ["m.refresh_me()", "m.start_device_flow('Desk', False)"])
@pytest.mark.parametrize("signum, raised", SIGNALS)
@pytest.mark.parametrize("backend_kind", BACKENDS)
def test_a_signal_during_a_request_leaves_the_call_and_the_sign_in_as_it_was(tmp_path, backend_kind, signum,
                                                                             raised, call):
    # A failed request would keep the cached profile (refresh) or end the flow
    # in "error" and tell the listeners (start).
    script = f"""
from service import auth
auth.AUTH_API_BASE = BASE + "/api/auth"
auth.HTTP_TIMEOUT_S = {REQUEST_TIMEOUT_S}
config = {{"auth_token": "tok-1", "auth_email": "me@example.test", "auth_validated_at": "2026-01-01T00:00:00Z"}}
saves, events = [], []
m = auth.AuthManager(config, lambda c: saves.append(dict(c)))
m.add_listener(lambda event, payload: events.append(event))
def state():
    return dict(config), m.signed_in_status(), m.device_flow_status()
before = state()
print(outcome(lambda: {call}))
print(state() == before, saves, events)
"""
    with WaitingBackend(backend_kind) as backend:
        assert interrupt(script, backend, signum, tmp_path) == raised + "\nTrue [] []\n"
