"""Account status, sign-out, the account refresh and its daily thread."""
import threading
import time
import urllib.error

import pytest

from conftest import Held, Reply, failing_save, init_answer, wait_until
from service import auth

SIGNED_IN = {"auth_token": "tok", "auth_email": "old@example.test", "auth_validated_at": "2025-01-01T00:00:00+00:00"}


def test_get_token_and_status_read_the_settings():
    cases = [({}, "", {"signed_in": False}),
             ({"auth_token": None}, "", {"signed_in": False}),
             ({"auth_token": ""}, "", {"signed_in": False}),
             (dict(SIGNED_IN), "tok", {"signed_in": True, "email": "old@example.test",
                                       "validated_at": "2025-01-01T00:00:00+00:00", "stale": True})]
    for config, token, status in cases:
        m = auth.AuthManager(config, print)
        assert m.get_token() == token and m.signed_in_status() == status, config


def test_status_needs_both_profile_and_token():
    config = dict(SIGNED_IN)
    m = auth.AuthManager(config, print)
    del config["auth_token"]
    assert m.signed_in_status() == {"signed_in": False}
    config["auth_token"] = "tok"
    m._profile = {"validated_at": None}
    assert m.signed_in_status() == {"signed_in": True, "email": "", "validated_at": None, "stale": False}
    config["auth_token"] = 7
    with pytest.raises(TypeError):
        m.get_token()


def test_refresh_without_a_token_asks_nothing(harness, backend):
    h = harness()
    assert h.manager.refresh_me() == {"signed_in": False}
    assert not backend.seen() and not h.events and not h.saves


@pytest.mark.parametrize("answer, email", [({"email": "new@example.test", "plan": "pro"}, "new@example.test"),
                                           ({}, "")])
def test_refresh_stores_the_account_and_tells(harness, backend, answer, email):
    backend.script("/me", answer)
    h = harness(dict(SIGNED_IN))
    result = h.manager.refresh_me()
    request = backend.seen("/me")[0]
    assert (request.method, request.header("Authorization"), request.header("Accept")) == \
        ("GET", "Bearer tok", "application/json")
    stamp = h.config["auth_validated_at"]
    assert stamp != SIGNED_IN["auth_validated_at"] and stamp.endswith("+00:00")
    assert result == {"signed_in": True, "email": email, "validated_at": stamp, "stale": False}
    assert h.config == {"auth_token": "tok", "auth_email": email, "auth_validated_at": stamp}
    assert h.saves == [h.config]
    assert h.events == [("auth-changed", result)]


def test_unauthorized_refresh_signs_out_and_stops_the_flow(harness, backend, monkeypatch):
    monkeypatch.setattr(auth, "_FLOW_JOIN_TIMEOUT_S", 60)  # the poller's end, not the time, ends the join
    backend.script("/device/init", init_answer())
    backend.script("/device/status", {"status": "pending"})
    backend.script("/me", Reply(401, b'{"error": "expired"}'))
    h = harness(dict(SIGNED_IN, username="kept"))
    h.manager.start_device_flow("Desk", False)
    poller = h.manager._flow_thread
    h.events.clear()
    assert h.manager.refresh_me() == {"ok": True}
    assert h.config == {"username": "kept"} and h.saves == [{"username": "kept"}]
    assert h.manager.signed_in_status() == {"signed_in": False}
    assert h.events == [("auth-changed", {"signed_in": False})]
    assert not poller.is_alive() and h.manager.device_flow_status()["state"] == "idle"
    assert h.manager.device_flow_status()["user_code"] == "ABCD-EFGH"  # sign-out leaves the codes


@pytest.mark.parametrize("answer", [Reply(403, b"{}"), Reply(500, b"oops"), Reply(200, b"[1, 2]"),
                                    Reply(200, b"<html></html>"), Reply(200, b""), Reply(200, b"null")])
def test_refresh_failures_return_the_cached_status(harness, backend, capsys, answer):
    backend.script("/me", answer)
    h = harness(dict(SIGNED_IN))
    before = h.manager.signed_in_status()
    assert h.manager.refresh_me() == before
    assert h.manager.signed_in_status()["stale"] is True
    assert h.config == SIGNED_IN and not h.saves and not h.events
    assert capsys.readouterr().out == ""


def test_refresh_without_a_backend_or_in_time_returns_the_cached_status(harness, backend, monkeypatch):
    h = harness(dict(SIGNED_IN))
    before = h.manager.signed_in_status()
    monkeypatch.setattr(auth, "AUTH_API_BASE", "http://127.0.0.1:9/api/auth")
    assert h.manager.refresh_me() == before
    monkeypatch.setattr(auth, "AUTH_API_BASE", backend.base)
    monkeypatch.setattr(auth, "HTTP_TIMEOUT_S", 0.2)
    backend.script("/me", Held({"email": "late@example.test"}))
    assert h.manager.refresh_me() == before
    assert h.config == SIGNED_IN and not h.saves and not h.events


def test_refresh_errors_after_the_request_pass_on(harness, backend):
    backend.script("/me", {"email": "new@example.test"})
    h = harness(dict(SIGNED_IN))
    h.manager.save_config = failing_save
    with pytest.raises(OSError):
        h.manager.refresh_me()
    assert h.config["auth_email"] == "new@example.test" and not h.events


def test_logout_when_signed_out_still_saves_and_tells(harness, backend):
    h = harness({"username": "kept"})
    assert h.manager.logout() == {"ok": True}
    assert h.saves == [{"username": "kept"}]
    assert h.events == [("auth-changed", {"signed_in": False})]
    assert not backend.seen()


def test_logout_with_a_failing_save_keeps_profile_and_tells_no_one(harness):
    h = harness(dict(SIGNED_IN))
    h.manager.save_config = failing_save
    with pytest.raises(OSError):
        h.manager.logout()
    assert h.config == {} and h.manager._profile is not None and not h.events


# ---------------------------------------------------------------- mended faults

@pytest.mark.parametrize("outcome", [{"email": "new@example.test"}, Reply(401, b"{}")])
@pytest.mark.parametrize("meanwhile", ["logout", "new sign-in"])
def test_refresh_outcome_applies_only_to_the_token_it_sent(harness, backend, outcome, meanwhile):
    answer = Held(outcome)
    backend.script("/me", answer)
    h = harness(dict(SIGNED_IN))
    results = []
    refresher = threading.Thread(target=lambda: results.append(h.manager.refresh_me()))
    refresher.start()
    wait_until(answer.arrived.is_set)
    if meanwhile == "logout":
        h.manager.logout()
    else:
        h.manager._save_token("tok-2", "second@example.test")
    expected = dict(h.config)
    h.events.clear()
    answer.release.set()
    refresher.join(10)
    assert h.config == expected and not h.events
    assert results == [h.manager.signed_in_status()]


# ---------------------------------------------------------------- the refresh thread

def test_first_refresh_comes_after_the_first_wait(harness, backend, monkeypatch):
    monkeypatch.setattr(auth, "_ME_FIRST_WAIT_S", 0.3)
    backend.script("/me", {"email": "a@example.test"})
    h = harness(dict(SIGNED_IN))
    started = time.monotonic()
    h.manager.start()
    wait_until(lambda: backend.seen("/me"))
    assert backend.seen("/me")[0].at - started >= 0.3
    thread = h.manager._me_thread
    h.manager.stop()  # ends the day-long wait at once
    thread.join(10)
    assert not thread.is_alive() and len(backend.seen("/me")) == 1


def test_stop_before_the_first_refresh_means_none(harness, backend, monkeypatch):
    monkeypatch.setattr(auth, "_ME_FIRST_WAIT_S", 60)
    h = harness(dict(SIGNED_IN))
    h.manager.start()
    thread = h.manager._me_thread
    h.manager.start()
    assert h.manager._me_thread is thread  # a second start starts nothing
    h.manager.stop()
    thread.join(10)
    assert not thread.is_alive() and not backend.seen()
    h.manager.start()
    assert h.manager._me_thread is thread


def test_start_after_stop_runs_a_thread_that_ends_without_refreshing(harness, backend):
    h = harness(dict(SIGNED_IN))
    h.manager.stop()
    h.manager.start()
    h.manager._me_thread.join(10)
    assert not h.manager._me_thread.is_alive() and not backend.seen()


def test_refresh_failures_in_the_thread_are_printed_and_it_keeps_its_rhythm(harness, backend, monkeypatch,
                                                                             capsys):
    monkeypatch.setattr(auth, "_ME_FIRST_WAIT_S", 0)
    monkeypatch.setattr(auth, "ME_REFRESH_INTERVAL_S", 0.05)
    backend.script("/me", {"email": "a@example.test"})
    h = harness(dict(SIGNED_IN))
    h.manager.save_config = failing_save
    h.manager.start()
    wait_until(lambda: len(backend.seen("/me")) >= 2)
    h.manager.stop()
    h.manager._me_thread.join(10)
    lines = capsys.readouterr().out.splitlines()
    assert lines[:2] == ["[auth] me refresh failed: disk full"] * 2


def test_error_status_of_the_backend_is_the_http_error(harness, backend):
    backend.script("/me", Reply(401, b"{}"))
    with pytest.raises(urllib.error.HTTPError) as caught:
        harness().manager._http_get("/me", "tok")
    assert caught.value.code == 401
