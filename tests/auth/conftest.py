"""A fake sign-in backend on 127.0.0.1 and the manager under test.

The backend answers each path from a script: a list of answers given in turn,
the last one repeated once the list is used up. An answer is a JSON value
(sent with status 200), a `Reply` (status, raw body) or a `Held` answer that
waits for the test to release it, so races are set up in a fixed order
rather than with sleeps.
"""
import json
import threading
import time
import webbrowser
from dataclasses import dataclass, field

import pytest
from local_server import QuietHandler, serve

from service import auth

PREFIX = "/api/auth"


@dataclass
class Reply:
    status: int = 200
    body: bytes = b"{}"


@dataclass
class Held:
    """An answer sent only once `release` is set (or the test ends)."""
    answer: object
    release: threading.Event = field(default_factory=threading.Event)
    arrived: threading.Event = field(default_factory=threading.Event)


@dataclass
class Seen:
    method: str
    path: str
    headers: list
    body: object
    at: float

    def header(self, name):
        return next((v for k, v in self.headers if k.lower() == name.lower()), None)


class FakeBackend:
    def __init__(self):
        self.scripts = {}
        self.requests = []
        self.held = []
        self._lock = threading.Lock()
        backend = self

        class Handler(QuietHandler):
            def _answer(self):
                length = int(self.headers.get("Content-Length") or 0)
                raw = self.rfile.read(length) if length else None
                path = self.path[len(PREFIX):] if self.path.startswith(PREFIX) else self.path
                body = json.loads(raw) if raw else None
                backend._seen(Seen(self.command, path, list(self.headers.items()), body, time.monotonic()))
                answer = backend._next(path)
                if isinstance(answer, Held):
                    answer.arrived.set()
                    answer.release.wait()
                    answer = answer.answer
                if not isinstance(answer, Reply):
                    answer = Reply(200, json.dumps(answer).encode())
                self.answer(answer.status, answer.body)

            do_GET = _answer
            do_POST = _answer

        self.server, address = serve(Handler)
        self.base = address + PREFIX

    def script(self, path, *answers):
        with self._lock:
            self.scripts[path] = list(answers)
            self.held.extend(a for a in answers if isinstance(a, Held))

    def _next(self, path):
        with self._lock:
            answers = self.scripts.get(path)
            if not answers:
                return Reply(404, b'{"error": "not found"}')
            return answers.pop(0) if len(answers) > 1 else answers[0]

    def _seen(self, seen):
        with self._lock:
            self.requests.append(seen)

    def seen(self, path=None):
        with self._lock:
            return [r for r in self.requests if path is None or r.path == path]

    def release_all(self):
        with self._lock:
            held = list(self.held)
        for answer in held:
            answer.release.set()

    def close(self):
        self.release_all()
        self.server.shutdown()
        self.server.server_close()


def wait_until(predicate, timeout=10.0):
    """Polls `predicate` until it holds; fails the test after `timeout` seconds."""
    end = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > end:
            raise AssertionError("condition not reached in time")
        time.sleep(0.01)


def join_poller(manager, timeout=10.0):
    thread = manager._flow_thread
    if thread is not None:
        thread.join(timeout)
        assert not thread.is_alive()


@pytest.fixture
def backend(monkeypatch):
    fake = FakeBackend()
    monkeypatch.setattr(auth, "AUTH_API_BASE", fake.base)
    yield fake
    fake.close()


@pytest.fixture
def browser(monkeypatch):
    """Addresses handed to webbrowser.open."""
    opened = []
    monkeypatch.setattr(webbrowser, "open", lambda url, *a, **k: opened.append(url) or True)
    return opened


class Harness:
    """A manager with its saves and events recorded."""

    def __init__(self, config=None):
        self.config = {} if config is None else config
        self.saves = []
        self.events = []
        self.manager = auth.AuthManager(self.config, self._save)
        self.manager.add_listener(lambda event, payload: self.events.append((event, payload)))

    def _save(self, config):
        assert config is self.config
        self.saves.append(dict(config))

    def names(self):
        return [event for event, _ in self.events]


@pytest.fixture
def harness(backend, browser):
    made = []

    def make(config=None):
        h = Harness(config)
        made.append(h)
        return h

    yield make
    for h in made:
        h.manager.stop()
    backend.release_all()
    for h in made:
        join_poller(h.manager)


def failing_save(config):
    raise OSError("disk full")


def init_answer(**extra):
    answer = {"device_code": "dev-1", "user_code": "ABCD-EFGH",
              "verification_uri": "https://example.test/activate", "interval": 1, "expires_in": 60}
    answer.update(extra)
    return answer


def poll_through(harness, backend, *answers):
    """A flow whose polls get a first pending answer, then `answers` in turn a
    twentieth of a second apart; returns its harness once the last answer, a
    `Held` one, has arrived."""
    backend.script("/device/init", init_answer())
    first, last = Held({"status": "pending"}), answers[-1]
    backend.script("/device/status", first, *answers)
    h = harness()
    h.manager.start_device_flow("Desk", False)
    wait_until(first.arrived.is_set)
    h.manager._flow_interval = 0.05  # the later cycles copy it afresh; keeps the test short
    first.release.set()
    wait_until(last.arrived.is_set)
    return h
