"""The opponent's player history: the lookup key, the sign-in it needs, the
backend request and how each answer is cached, and the hand-over of the
opponent's newest archetype to the match on screen. The backend is a fake
on 127.0.0.1; the clock is time.time, set by the tests."""
import json
import socket
import threading
import time

import pytest
from interrupted_request import BACKENDS, REQUEST_TIMEOUT_S, SIGNALS, WaitingBackend, interrupt
from local_server import QuietHandler, serve

from service import api as api_module
from service import auth
from service.api import Api
from service.routebook import DeckState, Routebook

PATH = "/api/player-history/"
T0 = 1_800_000_000.0


# An answer that never comes: the request is held until the test has ended.
NEVER = object()


class FakeHistoryBackend:
    """Answers GET /api/player-history/<key> from `answers` by key: a JSON value
    (status 200), (status, raw body) or NEVER; an unknown key is 404. Records
    each request's path and headers."""

    def __init__(self):
        self.answers = {}
        self.requests = []
        self.arrived = threading.Condition()
        self.ended = threading.Event()
        backend = self

        class Handler(QuietHandler):
            def do_GET(self):
                with backend.arrived:
                    backend.requests.append((self.path, list(self.headers.items())))
                    backend.arrived.notify_all()
                answer = backend.answers.get(self.path[len(PATH):], (404, b'{"detail": "no such player"}'))
                if answer is NEVER:
                    backend.ended.wait()
                    return
                if not isinstance(answer, tuple):
                    answer = (200, json.dumps(answer).encode())
                self.answer(*answer)

        self.server, self.base = serve(Handler)

    def keys(self):
        return [path[len(PATH):] for path, _ in self.requests]

    def keys_once_arrived(self, count):
        """The keys asked for, once `count` requests have reached the handler: a
        client that gave up waiting may return before its request got there."""
        with self.arrived:
            assert self.arrived.wait_for(lambda: len(self.requests) >= count, 60), self.keys()
        return self.keys()


@pytest.fixture
def backend(monkeypatch):
    fake = FakeHistoryBackend()
    monkeypatch.setattr(api_module, "BACKEND_BASE", fake.base)
    yield fake
    fake.ended.set()
    fake.server.shutdown()
    fake.server.server_close()


@pytest.fixture
def clock(monkeypatch):
    class Clock:
        now = T0

    monkeypatch.setattr(time, "time", lambda: Clock.now)
    return Clock


SIGNED_IN = {"signed_in": True}


class SignIn:
    def __init__(self, status=SIGNED_IN, token="tok-1"):
        self.status = status
        self.token = token

    def signed_in_status(self):
        return self.status

    def get_token(self):
        return self.token


class Match:
    """A deck state that records the archetypes handed to it."""

    def __init__(self, failing=False):
        self.attached = []
        self.failing = failing

    def attach_match_archetypes(self, **archetypes):
        self.attached.append(archetypes)
        if self.failing:
            raise RuntimeError("match gone")


def history(*entries):
    return {"player": "someone", "entries": [{"event_date": d, "archetype": a} for d, a in entries]}


@pytest.fixture
def bridge(backend, clock):
    return Api(auth_mgr=SignIn(), deck_state=Match())


def test_class_constants():
    assert (Api._PLAYER_HISTORY_TTL_HIT_S, Api._PLAYER_HISTORY_TTL_MISS_S) == (3600, 300)
    assert Api._PLAYER_HISTORY_NAME_RE.pattern == r"^[a-z0-9_\-]{1,64}$"
    assert "_PLAYER_HISTORY_TTL_HIT_S" in vars(Api)
    assert api_module.BACKEND_BASE.startswith("https://")


@pytest.mark.parametrize("name, key", [
    ("  Jane Doe! ", "jane_doe_"),
    ("\u00c4BC", "_bc"),
    ("x" * 64, "x" * 64),
    ("\tAnn_Smith-2\n", "ann_smith-2"),
    ("caf\u00e9 \U0001f600", "caf___"),
    ("a\ud800b", "a_b"),
    ("\u0130x", "i_x"),  # its lower case is two characters: i and a combining dot
])
def test_the_lookup_key_asked_of_the_backend(bridge, backend, name, key):
    backend.answers[key] = history()
    assert bridge.get_player_history(name) == {"available": True, "data": history()}
    assert backend.keys() == [key]


@pytest.mark.parametrize("name", [None, "", "   ", "x" * 65, "\u00e9" * 65])
def test_names_without_a_valid_key_are_refused_before_anything_else(bridge, backend, name):
    assert bridge.get_player_history(name) == {"available": False, "reason": "invalid_name"}
    assert backend.requests == [] and bridge._player_history_cache == {}


def test_a_name_that_is_not_text_is_a_type_error(bridge):
    with pytest.raises(TypeError):
        bridge.get_player_history(42)


def test_the_request_and_what_is_cached(bridge, backend):
    backend.answers["ann"] = history(("2026-03-01", "Burn"))
    result = bridge.get_player_history("Ann")
    assert result == {"available": True, "data": history(("2026-03-01", "Burn"))}
    (path, headers), = backend.requests
    assert path == "/api/player-history/ann"
    assert [(k, v) for k, v in headers if k in ("Accept", "Authorization")] == [
        ("Accept", "application/json"), ("Authorization", "Bearer tok-1")]
    fetched_at, cached = bridge._player_history_cache["ann"]
    assert fetched_at == T0 and cached is result


@pytest.mark.parametrize("answer, reason", [
    ((404, b"{}"), "no_record"),
    ((401, b'{"detail": "token expired"}'), "error"),
    ((500, b"oops"), "error"),
    ((302, b'{"entries": []}'), "error"),  # a redirect is not followed, the token never leaves
    ((200, b"<html>busy</html>"), "error"),
    ((200, b'{"entries": [\xff]}'), "error"),
    (NEVER, "error"),
])
def test_failed_requests_are_cached_and_never_printed(bridge, backend, clock, monkeypatch, capsys, answer,
                                                      reason):
    # Only the answer that never comes meets the short time-out: every other
    # answer has the module's own, however slow the machine.
    if answer is NEVER:
        monkeypatch.setattr(api_module, "HTTP_TIMEOUT_S", 0.5)
    backend.answers["bo"] = answer
    assert bridge.get_player_history("Bo") == {"available": False, "reason": reason}
    clock.now += 299
    assert bridge.get_player_history("bo") == {"available": False, "reason": reason}
    assert backend.keys_once_arrived(1) == ["bo"]
    assert bridge._player_history_cache["bo"][0] == T0
    assert bridge.deck_state.attached == []
    assert capsys.readouterr().out == ""


def test_no_backend_listening_is_an_error(bridge, monkeypatch):
    with socket.socket() as unused:
        unused.bind(("127.0.0.1", 0))
        port = unused.getsockname()[1]
    monkeypatch.setattr(api_module, "BACKEND_BASE", f"http://127.0.0.1:{port}")
    assert bridge.get_player_history("bo") == {"available": False, "reason": "error"}
    assert "bo" in bridge._player_history_cache


@pytest.mark.parametrize("signum, raised", SIGNALS)
@pytest.mark.parametrize("backend_kind", BACKENDS)
def test_a_signal_during_the_request_leaves_the_call_and_caches_nothing(tmp_path, backend_kind, signum, raised):
    script = f"""
from service import api, paths
paths.point_at(config_dir=FOLDER)
api.BACKEND_BASE = BASE
api.HTTP_TIMEOUT_S = {REQUEST_TIMEOUT_S}

class SignIn:
    def signed_in_status(self):
        return {{"signed_in": True}}

    def get_token(self):
        return "tok-1"

bridge = api.Api(auth_mgr=SignIn())
print(outcome(lambda: bridge.get_player_history("Bo")))
print(bridge._player_history_cache)
"""
    with WaitingBackend(backend_kind) as backend:
        assert interrupt(script, backend, signum, tmp_path) == raised + "\n{}\n"


@pytest.mark.parametrize("first, age, refetched", [
    ((404, b"{}"), 299, False),
    ((404, b"{}"), 300, True),
    ((500, b""), 300.5, True),
    (history(), 3599, False),
    (history(), 3599.9, False),
    (history(), 3600, True),
])
def test_cache_times(bridge, backend, clock, first, age, refetched):
    backend.answers["cy"] = first
    first_result = bridge.get_player_history("cy")
    backend.answers["cy"] = history(("2026-01-01", "Affinity"))
    clock.now += age
    again = bridge.get_player_history("cy")
    assert len(backend.requests) == (2 if refetched else 1)
    if refetched:
        assert again["available"] is True and bridge._player_history_cache["cy"] == (T0 + age, again)
    else:
        assert again is first_result


def test_cache_times_are_read_from_the_class_at_each_call(bridge, backend, clock, monkeypatch):
    bridge.get_player_history("cy")  # 404: cached as a miss
    clock.now += 10
    monkeypatch.setattr(Api, "_PLAYER_HISTORY_TTL_MISS_S", 10)
    bridge.get_player_history("cy")
    assert len(backend.requests) == 2


@pytest.mark.parametrize("auth_mgr", [
    None,
    SignIn(status={}),
    SignIn(status={"signed_in": False}),
    SignIn(status=None),
    SignIn(token=""),
    SignIn(token=None),
])
def test_without_a_sign_in_nothing_is_asked_or_cached(backend, clock, auth_mgr):
    bridge = Api(auth_mgr=auth_mgr)
    assert bridge.get_player_history("Ann") == {"available": False, "reason": "not_signed_in"}
    assert backend.requests == [] and bridge._player_history_cache == {}


def test_signed_out_user_with_an_expired_entry_keeps_it(bridge, backend, clock):
    backend.answers["ann"] = history()
    bridge.get_player_history("ann")
    stored = bridge._player_history_cache["ann"]
    clock.now += 3600
    bridge._auth_mgr.status = {"signed_in": False}
    assert bridge.get_player_history("ann") == {"available": False, "reason": "not_signed_in"}
    assert bridge._player_history_cache["ann"] is stored and len(backend.requests) == 1


def test_a_token_with_a_line_break_is_never_sent(backend, clock):
    bridge = Api(auth_mgr=SignIn(token="tok\r\nX-Injected: 1"))
    assert bridge.get_player_history("ann") == {"available": False, "reason": "error"}
    assert backend.requests == []


def test_the_real_sign_in_manager_gives_the_token(backend, clock):
    manager = auth.AuthManager({"auth_token": "real-token", "auth_email": "ann@example.test"}, lambda cfg: None)
    backend.answers["ann"] = history()
    assert Api(auth_mgr=manager).get_player_history("ann")["available"] is True
    assert ("Authorization", "Bearer real-token") in backend.requests[0][1]
    manager.logout()
    assert Api(auth_mgr=manager).get_player_history("ann")["reason"] == "not_signed_in"


# ---- the hand-over to the match on screen ----

@pytest.mark.parametrize("entries, handed", [
    ([("2026-01-02", "Burn"), ("2026-03-01", "Rakdos Midrange"), ("2026-02-01", "Tron")], "Rakdos Midrange"),
    ([("2026-01-02", "Burn"), ("2026-03-01", "Unknown")], None),  # only the newest counts
    ([("2026-03-01", "Burn"), ("2026-03-01", "Tron")], "Burn"),  # equal dates: the first
    ([("", "Burn"), (None, "Tron")], "Burn"),  # no date counts as ""
    ([("2026-03-01", "")], None),
    ([], None),
])
def test_the_newest_archetype_goes_to_the_match(bridge, backend, entries, handed):
    backend.answers["ann"] = history(*entries)
    bridge.get_player_history("ann")
    assert bridge.deck_state.attached == ([{"opp_archetype": handed}] if handed else [])


@pytest.mark.parametrize("answer", [{}, None, {"entries": None}, []])
def test_answers_without_entries_hand_nothing_over(bridge, backend, answer):
    backend.answers["ann"] = answer
    assert bridge.get_player_history("ann") == {"available": True, "data": answer}
    assert bridge.deck_state.attached == []


def test_a_cache_hit_hands_nothing_over(bridge, backend):
    backend.answers["ann"] = history(("2026-03-01", "Burn"))
    bridge.get_player_history("ann")
    bridge.get_player_history("ann")
    assert bridge.deck_state.attached == [{"opp_archetype": "Burn"}]


def test_a_failing_hand_over_or_no_match_leaves_the_answer(backend, clock):
    backend.answers["ann"] = history(("2026-03-01", "Burn"))
    for deck_state in [Match(failing=True), None]:
        bridge = Api(auth_mgr=SignIn(), deck_state=deck_state)
        assert bridge.get_player_history("ann")["available"] is True


def test_an_answer_whose_entries_are_not_objects_fails_after_caching(bridge, backend):
    backend.answers["ann"] = {"entries": ["2026-03-01"]}
    with pytest.raises(AttributeError):
        bridge.get_player_history("ann")
    assert bridge._player_history_cache["ann"][1]["available"] is True
    assert bridge.get_player_history("ann")["data"] == {"entries": ["2026-03-01"]}


class SwitchingRoutebook(Routebook):
    """A registry whose active match changes after every read, as when the
    host's dispatcher switches matches during a call."""

    def __init__(self, *matches):
        super().__init__()
        self.matches = list(matches)
        self.reads = 0

    @property
    def active(self):
        self.reads += 1
        return self.matches[(self.reads - 1) % len(self.matches)]


def test_the_match_is_read_once_per_call(backend, clock):
    first, second = Match(), Match()
    book = SwitchingRoutebook(first, second)
    bridge = Api(auth_mgr=SignIn(), routebook=book)
    backend.answers["ann"] = history(("2026-03-01", "Burn"))
    bridge.get_player_history("ann")
    assert book.reads == 1
    assert first.attached == [{"opp_archetype": "Burn"}] and second.attached == []
    bridge.get_player_history("ann")  # a cache hit: the match is not read at all
    assert book.reads == 1


def test_the_match_list_shows_the_archetype_found(backend, clock):
    book = Routebook()
    book.all_matches["m-1"] = DeckState("Izzet", opponent_name="  Jane Doe! ")
    book.active_uuid = "m-1"
    backend.answers["jane_doe_"] = history(("2026-01-01", "Burn"), ("2026-02-01", "Tron"))
    bridge = Api(auth_mgr=SignIn(), routebook=book)
    bridge.get_player_history("Jane Doe!")
    assert bridge.get_match_list()["matches"][0]["opponent_archetype"] == "Tron"


@pytest.mark.parametrize("body", [
    b'{"entries": [{"event_date": "2026-03-01", "archetype": "Burn", "score": NaN}]}',
    b'{"entries": [], "win_rate": Infinity}',
    b'{"entries": [], "win_rate": -Infinity}',
    b'{"entries": [], "win_rate": 1e400}',
    pytest.param(b'{"entries": [], "pad": "' + b"x" * 5000 + b'"}', id="past the bound"),
])
def test_an_answer_a_page_cannot_read_or_past_the_bound_is_an_error(bridge, backend, clock, monkeypatch, body):
    monkeypatch.setattr(api_module, "_MAX_ANSWER_BYTES", 4096)
    backend.answers["bo"] = (200, body)
    assert bridge.get_player_history("Bo") == {"available": False, "reason": "error"}
    assert bridge._player_history_cache["bo"] == (T0, {"available": False, "reason": "error"})
    assert bridge.deck_state.attached == []
