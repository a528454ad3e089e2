"""The device-code sign-in: starting, polling, approval, the final states,
cancelling, listeners and the browser hand-off, against the fake backend."""
import inspect
import threading
import time
import webbrowser

import pytest

from conftest import Held, Reply, failing_save, init_answer, join_poller, poll_through, wait_until
from raising_stdout import SIGNAL_EXCEPTIONS, assert_leaves_with_the_signal, raise_in_the_next_print
from service import auth


def test_fresh_manager_is_idle_and_profile_comes_from_the_settings(harness):
    h = harness()
    assert h.manager.device_flow_status() == {"state": "idle", "user_code": "", "verification_uri": "",
                                              "expires_in": 0, "error": ""}
    cases = [({}, None), ({"auth_token": None}, None), ({"auth_token": ""}, None),
             ({"auth_token": "t"}, {"email": None, "validated_at": None, "stale": True}),
             ({"auth_token": "t", "auth_email": "a@b.test", "auth_validated_at": "2025-01-01T00:00:00+00:00"},
              {"email": "a@b.test", "validated_at": "2025-01-01T00:00:00+00:00", "stale": True})]
    for config, profile in cases:
        m = auth.AuthManager(config, lambda c: None)
        assert m._profile == profile, config
        assert m.config is config
    assert not h.saves and not h.events


def test_manager_is_a_plain_class_with_real_attributes():
    m = auth.AuthManager({}, print)
    assert isinstance(m._lock, type(threading.Lock()))
    assert isinstance(m._flow_stop, threading.Event) and isinstance(m._me_stop, threading.Event)
    assert (m._flow_interval, m._flow_deadline, m._flow_thread, m._me_thread) == (5, 0.0, None, None)
    assert inspect.getfullargspec(m.start_device_flow).args == ["self", "device_name", "open_browser"]
    assert all(inspect.ismethod(getattr(m, name)) for name in (
        "start", "stop", "get_token", "signed_in_status", "logout", "refresh_me", "add_listener",
        "device_flow_status", "start_device_flow", "cancel_device_flow", "_http_post", "_http_get",
        "_http_call", "_flow_loop", "_save_token", "_stop_flow_thread", "_emit", "_me_loop"))
    with pytest.raises(TypeError):
        auth.AuthManager(None, print)
    with pytest.raises(TypeError):
        auth.AuthManager([("auth_token", "t")], print)


def test_module_constants():
    assert (auth.DEFAULT_POLL_INTERVAL_S, auth.DEFAULT_FLOW_TIMEOUT_S, auth.HTTP_TIMEOUT_S,
            auth.ME_REFRESH_INTERVAL_S, auth._ME_FIRST_WAIT_S, auth._FLOW_JOIN_TIMEOUT_S) == (5, 180, 10, 86400, 5, 2)
    assert auth.AUTH_API_BASE.startswith("https://") and auth.AUTH_API_BASE.endswith("/api/auth")


@pytest.mark.parametrize("given, interval, lifetime", [
    ({}, 5, 180),
    ({"interval": None, "expires_in": None}, 5, 180),
    ({"interval": 0, "expires_in": 0}, 5, 180),
    ({"interval": 0.5}, 1, 180),
    ({"interval": 2.9}, 2, 180),
    ({"interval": -3}, 1, 180),
    ({"interval": "7", "expires_in": "90"}, 7, 90),
    ({"interval": "", "expires_in": ""}, 5, 180),
    ({"expires_in": 600.9}, 5, 600),
])
def test_init_interval_and_lifetime_are_made_whole_seconds(harness, backend, given, interval, lifetime):
    answer = {"device_code": "dev-1", "user_code": "U", "verification_uri": "https://example.test/a"}
    answer.update(given)
    backend.script("/device/init", answer)
    backend.script("/device/status", Held({"status": "pending"}))  # keeps the flow pending
    h = harness()
    before = time.time()
    status = h.manager.start_device_flow("Desk", False)
    after = time.time()
    assert h.manager._flow_interval == interval and type(h.manager._flow_interval) is int
    assert before + lifetime <= h.manager._flow_deadline <= after + lifetime
    assert status["state"] == "pending"
    # Whole seconds left, less however long the start took.
    assert lifetime - (after - before) - 1 <= status["expires_in"] <= lifetime


@pytest.mark.parametrize("asked, interval", [(10**30, 10**30), (-10**30, 1)])
def test_init_intervals_past_any_machine_integer(harness, backend, asked, interval):
    backend.script("/device/init", {"device_code": "dev-1", "user_code": "U",
                                    "verification_uri": "https://example.test/a", "interval": asked})
    backend.script("/device/status", Held({"status": "pending"}))  # keeps the flow pending
    h = harness()
    h.manager.start_device_flow("Desk", False)
    assert h.manager._flow_interval == interval and type(h.manager._flow_interval) is int


@pytest.mark.parametrize("given", [{"interval": "2.5"}, {"interval": [1]}, {"expires_in": "soon"}])
def test_init_values_that_are_no_integer_raise_after_the_codes_were_taken(harness, backend, given):
    backend.script("/device/init", init_answer(device_code="dev-9", user_code="NEW", **given))
    h = harness()
    with pytest.raises((TypeError, ValueError)):
        h.manager.start_device_flow("Desk", False)
    m = h.manager
    assert (m._flow_device_code, m._flow_user_code, m._flow_state) == ("dev-9", "NEW", "idle")
    assert m._flow_interval == (1 if "expires_in" in given else 5)
    assert m._flow_thread is None and not h.events and not backend.seen("/device/status")


def test_approval_stores_saves_and_tells_in_order(harness, backend):
    backend.script("/device/init", init_answer())
    backend.script("/device/status", {"status": "approved", "token": "tok-1", "email": "me@example.test"})
    h = harness()
    h.manager.start_device_flow("My PC")
    join_poller(h.manager)
    assert backend.seen("/device/init")[0].body == {"device_name": "My PC"}
    assert backend.seen("/device/status")[0].body == {"device_code": "dev-1"}
    assert list(h.config) == ["auth_token", "auth_email", "auth_validated_at"]
    assert h.saves == [h.config] and h.config["auth_token"] == "tok-1"
    stamp = h.config["auth_validated_at"]
    assert stamp.endswith("+00:00")
    assert h.names() == ["auth-flow-update", "auth-flow-update", "auth-changed"]
    update, changed = h.events[1][1], h.events[2][1]
    assert (update["state"], update["user_code"], update["verification_uri"]) == ("approved", "", "")
    assert update["expires_in"] > 0  # the deadline keeps counting down
    assert changed == {"signed_in": True, "email": "me@example.test", "validated_at": stamp, "stale": False}
    assert h.manager.get_token() == "tok-1"
    assert not backend.seen("/me")


@pytest.mark.parametrize("answer, state, error", [
    ({"status": "denied"}, "denied", ""),
    ({"status": "expired"}, "expired", ""),
    ({"status": "approved", "token": ""}, "error", "server returned no token"),
    ({"status": "approved", "token": None, "email": "x"}, "error", "server returned no token"),
    ({"status": "approved"}, "error", "server returned no token"),
])
def test_final_answers_end_the_flow(harness, backend, answer, state, error):
    backend.script("/device/init", init_answer())
    backend.script("/device/status", answer)
    h = harness({"username": "kept"})
    h.manager.start_device_flow("Desk", False)
    join_poller(h.manager)
    status = h.manager.device_flow_status()
    assert (status["state"], status["error"], status["user_code"]) == (state, error, "ABCD-EFGH")
    assert h.config == {"username": "kept"} and not h.saves
    assert h.names() == ["auth-flow-update", "auth-flow-update"]
    assert len(backend.seen("/device/status")) == 1


@pytest.mark.parametrize("init", [{k: v for k, v in init_answer().items() if k != "device_code"},
                                  init_answer(device_code=""), init_answer(expires_in=-5)])
def test_flow_without_code_or_past_its_deadline_expires_without_asking(harness, backend, init):
    backend.script("/device/init", init)
    h = harness()
    h.manager.start_device_flow("Desk", False)
    join_poller(h.manager)
    assert h.manager.device_flow_status()["state"] == "expired"
    assert h.names() == ["auth-flow-update", "auth-flow-update"]
    assert not backend.seen("/device/status")


@pytest.mark.parametrize("answer", [
    {"status": "approved", "token": "tok-1", "email": "me@example.test"},
    {"status": "denied"},
])
def test_the_start_tells_its_update_before_a_fast_poller_tells_its_own(harness, backend, answer):
    # The starting thread's listener is slow; the poller has its answer at once.
    backend.script("/device/init", init_answer())
    backend.script("/device/status", answer)
    h = harness()
    heard = []

    def listener(event, payload):
        by_start = threading.current_thread() is threading.main_thread()
        if by_start:
            time.sleep(0.3)
        heard.append((by_start, event))

    h.manager.add_listener(listener)
    h.manager.start_device_flow("Desk", False)
    join_poller(h.manager)
    by_poller = [(False, "auth-flow-update")] + ([(False, "auth-changed")] if answer["status"] == "approved" else [])
    assert heard == [(True, "auth-flow-update")] + by_poller
    assert h.manager.device_flow_status()["state"] == answer["status"]


def test_a_pending_answer_s_interval_sets_the_later_waits(harness, backend):
    backend.script("/device/init", init_answer())
    backend.script("/device/status", {"status": "pending", "interval": 10})
    h = harness()
    h.manager.start_device_flow("Desk", False)
    wait_until(lambda: h.manager._flow_interval == 10)
    h.manager.cancel_device_flow()  # ends the 10-second wait at once
    join_poller(h.manager)
    assert len(backend.seen("/device/status")) == 1


def test_other_intervals_and_failed_polls_leave_the_flow_alone(harness, backend):
    last = Held({"status": "approved", "token": "t"})
    h = poll_through(harness, backend, {"interval": 0.5}, {"status": "slow_down", "interval": "9"},
                     {"status": "pending", "interval": None}, Reply(500, b"oops"), Reply(200, b"<html>"),
                     Reply(401, b"{}"), {"status": "pending", "interval": True}, last)
    assert h.manager._flow_interval == 1  # only the integer-valued True counted, as a number of 1
    assert h.manager.device_flow_status()["state"] == "pending"
    assert h.names() == ["auth-flow-update"]  # failed polls are silent
    last.release.set()
    join_poller(h.manager)
    assert h.manager.device_flow_status()["state"] == "approved"


def test_deadline_is_tested_at_the_start_of_each_cycle_only(harness, backend):
    backend.script("/device/init", init_answer())
    gate = Held({"status": "pending"})
    backend.script("/device/status", gate)
    h = harness()
    h.manager.start_device_flow("Desk", False)
    wait_until(gate.arrived.is_set)
    h.manager._flow_deadline = time.time() - 1  # passes while the request is under way
    gate.release.set()
    join_poller(h.manager)
    assert h.manager.device_flow_status()["state"] == "expired"
    assert len(backend.seen("/device/status")) == 1


def test_time_left_is_whole_seconds_and_never_negative(monkeypatch):
    now = 1_700_000_000.5
    monkeypatch.setattr(time, "time", lambda: now)
    m = auth.AuthManager({}, print)
    for offset, left in [(-50, 0), (0, 0), (0.9, 0), (100.7, 100)]:
        m._flow_deadline = now + offset
        assert m.device_flow_status()["expires_in"] == left, offset


def test_the_flow_runs_on_the_clock_that_time_time_gives(harness, backend, monkeypatch):
    start = 1_700_000_000.25
    clock = [start]
    monkeypatch.setattr(time, "time", lambda: clock[0])
    backend.script("/device/init", init_answer(expires_in=90))
    gate = Held({"status": "pending"})
    backend.script("/device/status", gate)
    h = harness()
    assert h.manager.start_device_flow("Desk", False)["expires_in"] == 90
    assert h.manager._flow_deadline == start + 90 and type(h.manager._flow_deadline) is float
    wait_until(gate.arrived.is_set)  # the poller is held in its first request while the clock moves
    for passed, left in [(0.5, 89), (89.9, 0), (600, 0)]:
        clock[0] = start + passed
        assert h.manager.device_flow_status()["expires_in"] == left, passed
    gate.release.set()
    join_poller(h.manager)
    assert h.manager.device_flow_status()["state"] == "expired"  # lapsed by the replaced clock alone
    assert len(backend.seen("/device/status")) == 1


def test_failed_init_keeps_the_previous_flow_fields(harness, backend):
    backend.script("/device/init", init_answer(), Reply(503, b"down"), Reply(200, b"null"))
    backend.script("/device/status", {"status": "denied"})
    h = harness()
    h.manager.start_device_flow("Desk", False)
    join_poller(h.manager)
    for text in ("network: HTTP Error 503", "network: the answer must be a JSON object, not NoneType"):
        h.events.clear()
        status = h.manager.start_device_flow("Desk", False)
        assert status["state"] == "error" and status["error"].startswith(text), status
        assert (status["user_code"], status["verification_uri"]) == ("ABCD-EFGH", "https://example.test/activate")
        assert h.names() == ["auth-flow-update"] and h.events[0][1] == status
        assert h.manager._flow_thread is None and h.manager._flow_stop.is_set()


def test_init_without_a_backend_reports_a_network_error(harness, monkeypatch):
    monkeypatch.setattr(auth, "AUTH_API_BASE", "http://127.0.0.1:9/api/auth")
    status = harness().manager.start_device_flow()
    assert status["state"] == "error" and status["error"].startswith("network: ")


def test_browser_is_given_only_https_addresses(harness, backend, browser, capsys):
    backend.script("/device/status", {"status": "pending"})
    cases = [("https://example.test/activate", True, ["https://example.test/activate"], ""),
             ("https://example.test/activate", False, [], ""),
             ("", True, [], ""),
             (None, True, [], ""),
             ("http://example.test/activate", True, [], "[auth] open_browser failed: not an https address"),
             ("file:///etc/passwd", True, [], "[auth] open_browser failed: not an https address"),
             ("https://example.test/a\nb", True, [], "[auth] open_browser failed: the address holds")]
    h = harness()
    for address, wanted, opened, printed in cases:
        backend.script("/device/init", init_answer(verification_uri=address))
        browser.clear()
        status = h.manager.start_device_flow("Desk", wanted)
        out = capsys.readouterr().out
        assert browser == opened, address
        assert (out.startswith(printed) and out.count("\n") == 1) if printed else out == "", (address, out)
        assert status["state"] == "pending"  # the flow goes on either way
        assert status["verification_uri"] == address


def test_browser_failure_is_printed_and_the_flow_goes_on(harness, backend, monkeypatch, capsys):
    def broken(url):
        raise OSError("no browser here")

    monkeypatch.setattr(webbrowser, "open", broken)
    backend.script("/device/init", init_answer())
    backend.script("/device/status", Held({"status": "pending"}))
    status = harness().manager.start_device_flow("Desk")
    assert capsys.readouterr().out == "[auth] open_browser failed: no browser here\n"
    assert status["state"] == "pending"


def test_cancel_tells_the_backend_and_goes_idle(harness, backend, monkeypatch):
    monkeypatch.setattr(auth, "_FLOW_JOIN_TIMEOUT_S", 60)  # the poller's end, not the time, ends the join
    backend.script("/device/init", init_answer())
    backend.script("/device/status", {"status": "pending"})
    backend.script("/device/cancel", Reply(500, b"nope"))
    h = harness()
    h.manager.start_device_flow("Desk", False)
    poller = h.manager._flow_thread
    wait_until(lambda: backend.seen("/device/status"))
    status = h.manager.cancel_device_flow()
    assert status == {"state": "idle", "user_code": "", "verification_uri": "", "expires_in": 0, "error": ""}
    assert backend.seen("/device/cancel")[0].body == {"device_code": "dev-1"}
    assert not poller.is_alive() and h.manager._flow_thread is None
    assert h.manager._flow_interval == 1
    assert h.events[-1] == ("auth-flow-update", status)


def test_cancel_without_a_flow_sends_nothing(harness, backend):
    h = harness()
    assert h.manager.cancel_device_flow()["state"] == "idle"
    assert not backend.seen() and h.names() == ["auth-flow-update"]


def test_listener_errors_are_printed_and_the_others_still_hear(capsys):
    m = auth.AuthManager({}, print)
    heard = []

    class Loud:
        def __call__(self, event, payload):
            raise ValueError("bad listener")

        def __str__(self):
            return "<loud>"

    m.add_listener(Loud())
    m.add_listener(lambda e, p: heard.append(("a", e)))
    m.add_listener(lambda e, p: m.add_listener(lambda e2, p2: heard.append(("late", e2))))
    m.add_listener(lambda e, p: heard.append(("b", e)))
    m._emit("auth-changed", {"signed_in": False})
    assert capsys.readouterr().out == "[auth] listener <loud> raised: bad listener\n"
    assert heard == [("a", "auth-changed"), ("b", "auth-changed")]
    m._emit("auth-flow-update", {})
    assert ("late", "auth-flow-update") in heard
    for event, payload in [(1, {}), ("auth-changed", None), ("auth-changed", [])]:
        with pytest.raises(TypeError):
            m._emit(event, payload)


def test_a_listener_registered_twice_hears_twice():
    m = auth.AuthManager({}, print)
    heard = []
    fn = lambda e, p: heard.append(e)  # noqa: E731
    m.add_listener(fn)
    m.add_listener(fn)
    m._emit("auth-changed", {"signed_in": False})
    assert heard == ["auth-changed", "auth-changed"]


def test_arguments_of_the_wrong_type_are_refused(harness, backend):
    m = harness().manager
    for call in (lambda: m.start_device_flow(None), lambda: m.start_device_flow(b"pc"),
                 lambda: m._save_token(1, ""), lambda: m._save_token("t", None)):
        with pytest.raises(TypeError):
            call()
    assert not backend.seen() and m.config == {}


def test_stop_ends_the_poller_quietly_and_leaves_the_flow_pending(harness, backend):
    backend.script("/device/init", init_answer())
    backend.script("/device/status", {"status": "pending"})
    h = harness()
    h.manager.start_device_flow("Desk", False)
    wait_until(lambda: backend.seen("/device/status"))
    h.manager.stop()
    join_poller(h.manager)
    assert h.manager.device_flow_status()["state"] == "pending"
    assert h.names() == ["auth-flow-update"]


# ---------------------------------------------------------------- mended faults

def test_a_replaced_flow_s_poller_never_signs_in(harness, backend, monkeypatch):
    monkeypatch.setattr(auth, "_FLOW_JOIN_TIMEOUT_S", 0.1)
    backend.script("/device/init", init_answer(device_code="old"), init_answer(device_code="new"))
    late = Held({"status": "approved", "token": "stale-token", "email": "old@example.test"})
    h = harness()
    backend.script("/device/status", late)
    h.manager.start_device_flow("Desk", False)
    old_poller = h.manager._flow_thread
    wait_until(late.arrived.is_set)
    backend.script("/device/status", Held({"status": "pending"}))
    h.manager.start_device_flow("Desk", False)  # the old poller is forgotten after its join times out
    late.release.set()
    old_poller.join(10)
    assert h.config == {} and h.manager.signed_in_status() == {"signed_in": False}
    assert h.manager.device_flow_status()["state"] == "pending"
    assert "auth-changed" not in h.names()


@pytest.mark.parametrize("end", ["cancel", "logout"])
def test_a_poller_from_before_a_cancel_or_sign_out_never_signs_in(harness, backend, monkeypatch, end):
    monkeypatch.setattr(auth, "_FLOW_JOIN_TIMEOUT_S", 0.1)
    backend.script("/device/init", init_answer())
    late = Held({"status": "approved", "token": "late-token"})
    backend.script("/device/status", late)
    h = harness()
    h.manager.start_device_flow("Desk", False)
    poller = h.manager._flow_thread
    wait_until(late.arrived.is_set)
    getattr(h.manager, "cancel_device_flow" if end == "cancel" else "logout")()
    late.release.set()
    poller.join(10)
    assert "auth_token" not in h.config and h.manager.signed_in_status() == {"signed_in": False}
    assert h.manager.device_flow_status()["state"] == "idle"
    assert "auth-changed" not in h.names() or h.events[-1] == ("auth-changed", {"signed_in": False})


@pytest.mark.parametrize("answer, save_fails, error", [
    (Reply(200, b"null"), False, "the status answer must be a JSON object, not NoneType"),
    ({"status": "approved", "token": 42}, False, "token must be str"),
    ({"status": "approved", "token": "t", "email": ["x"]}, False, "email must be str"),
    ({"status": "approved", "token": "t"}, True, "disk full"),
])
def test_a_poller_ending_by_an_unexpected_error_reports_it(harness, backend, answer, save_fails, error):
    backend.script("/device/init", init_answer())
    backend.script("/device/status", answer)
    h = harness()
    if save_fails:
        h.manager.save_config = failing_save
    h.manager.start_device_flow("Desk", False)
    join_poller(h.manager)
    status = h.manager.device_flow_status()
    assert status["state"] == "error" and error in status["error"], status
    assert h.events[-1] == ("auth-flow-update", status)


def test_an_approval_with_a_null_email_signs_in_with_an_empty_one(harness, backend):
    backend.script("/device/init", init_answer())
    backend.script("/device/status", {"status": "approved", "token": "t", "email": None})
    h = harness()
    h.manager.start_device_flow("Desk", False)
    join_poller(h.manager)
    assert h.manager.signed_in_status()["email"] == "" and h.config["auth_email"] == ""


def test_a_listener_may_start_a_new_flow_from_the_poller_thread(harness, backend):
    backend.script("/device/init", init_answer())
    backend.script("/device/status", {"status": "denied"}, Held({"status": "pending"}))
    h = harness()
    restarted = []

    def restart(event, payload):
        if payload.get("state") == "denied" and not restarted:
            restarted.append(h.manager.start_device_flow("Desk", False))

    h.manager.add_listener(restart)
    h.manager.start_device_flow("Desk", False)
    wait_until(lambda: restarted)
    assert restarted[0]["state"] == "pending"


def test_flow_loop_called_directly_polls_the_current_flow(harness, backend):
    backend.script("/device/status", {"status": "denied"})
    h = harness()
    m = h.manager
    m._flow_device_code, m._flow_state, m._flow_deadline = "dev-7", "pending", time.time() + 60
    m._flow_loop()
    assert backend.seen("/device/status")[0].body == {"device_code": "dev-7"}
    assert m.device_flow_status()["state"] == "denied" and h.names() == ["auth-flow-update"]


def test_a_poller_that_cannot_start_ends_the_flow_as_error(harness, backend, monkeypatch):
    class Refused(threading.Thread):
        def start(self):
            raise RuntimeError("can't start new thread")

    backend.script("/device/init", init_answer())
    h = harness()
    # The browser hand-off comes between the init request (the fake backend
    # needs threads) and the poller's start.
    monkeypatch.setattr(webbrowser, "open", lambda url: monkeypatch.setattr(threading, "Thread", Refused))
    status = h.manager.start_device_flow("Desk", True)
    assert (status["state"], status["error"]) == ("error", "can't start new thread")
    assert h.events == [("auth-flow-update", status)] and h.manager._flow_thread is None


class LoudListener:
    """A listener that fails; its text form fails with `text_raises` when given."""

    def __init__(self, text_raises=None):
        self.text_raises = text_raises

    def __call__(self, event, payload):
        raise ValueError("bad listener")

    def __str__(self):
        if self.text_raises is not None:
            raise self.text_raises()
        return "<loud>"


@pytest.mark.parametrize("exception", SIGNAL_EXCEPTIONS)
def test_a_signal_in_a_listeners_failure_leaves_the_call(monkeypatch, exception):
    heard = []
    for listener, in_the_print in [(LoudListener(), True), (LoudListener(text_raises=exception), False)]:
        m = auth.AuthManager({"auth_token": "t"}, lambda config: None)
        m.add_listener(listener)
        m.add_listener(lambda e, p: heard.append(e))
        if in_the_print:
            raise_in_the_next_print(monkeypatch, exception)
        assert_leaves_with_the_signal(m.logout)
        assert heard == []  # the signal ends the telling, as a raise in a loop of Python's ends it
        assert m.signed_in_status() == {"signed_in": False}


@pytest.mark.parametrize("exception", SIGNAL_EXCEPTIONS)
@pytest.mark.parametrize("address, browser_fails", [("http://example.test/activate", False),
                                                    ("https://example.test/activate", True)],
                         ids=["refused address", "failing browser"])
def test_a_signal_in_the_browser_failures_print_leaves_the_start(harness, backend, monkeypatch, exception,
                                                                  address, browser_fails):
    def broken(url):
        raise OSError("no browser here")

    if browser_fails:
        monkeypatch.setattr(webbrowser, "open", broken)
    backend.script("/device/init", init_answer(verification_uri=address))
    backend.script("/device/status", Held({"status": "pending"}))
    h = harness()
    raise_in_the_next_print(monkeypatch, exception)
    assert_leaves_with_the_signal(lambda: h.manager.start_device_flow("Desk"))
