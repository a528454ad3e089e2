"""Shared pieces of the archetype-index tests: a made-up backend on
127.0.0.1, a user configuration directory of the test's own, a clock the
test sets, and small made-up archetype indexes."""
import json
import threading
import time

import pytest
from local_server import QuietHandler, serve

from service import fieldlens as _fieldlens
from service import paths


@pytest.fixture
def fl():
    return _fieldlens


class Backend:
    """Serves made-up archetype indexes. `answers` maps a request path to
    (status, body bytes, an event the answer waits for or None); other paths
    get 404. Every request is kept as (path, headers); `arrived` is set at the
    first."""

    def __init__(self):
        self.answers = {}
        self.requests = []
        self.arrived = threading.Event()
        self.waits = []
        backend = self

        class Handler(QuietHandler):
            def do_GET(self):
                backend.requests.append((self.path, dict(self.headers)))
                backend.arrived.set()
                status, body, until = backend.answers.get(self.path, (404, b'{"error": "no such format"}', None))
                if until is not None:
                    until.wait()
                self.answer(status, body)

        self.server, self.base = serve(Handler)

    def url(self, path):
        return self.base + path

    def serve(self, fmt, value=None, status=200, body=None, until=None):
        """Answers requests for `fmt`'s index with `value` as JSON (or `body` as
        is), once `until` is set when one is given; close() sets it at the
        latest, so an answer the test never sets free is one that never comes."""
        if body is None:
            body = json.dumps(value).encode("utf-8")
        if until is not None:
            self.waits.append(until)
        self.answers[f"/api/archetype-index/{fmt}"] = (status, body, until)

    def paths(self):
        return [path for path, _ in self.requests]

    def close(self):
        for until in self.waits:
            until.set()
        self.server.shutdown()
        self.server.server_close()


@pytest.fixture
def backend(fl, monkeypatch):
    server = Backend()
    monkeypatch.setattr(fl, "INDEX_URL", server.url("/api/archetype-index/{fmt}"))
    yield server
    server.close()


@pytest.fixture
def config_dir(tmp_path):
    """The user configuration directory, empty, for this test alone."""
    old = paths._user_config_dir()
    directory = tmp_path / "config"
    directory.mkdir()
    paths.point_at(config_dir=directory)
    yield directory
    paths.point_at(config_dir=old)


class Clock:
    def __init__(self, now):
        self.now = now

    def __call__(self):
        return self.now


@pytest.fixture
def clock(monkeypatch):
    """time.time() as the test sets it."""
    c = Clock(1_750_000_000.25)
    monkeypatch.setattr(time, "time", c)
    return c


def write_cache(directory, fmt_lower, fetched_at, index, **extra):
    """A cache file as the module writes it; fetched_at None leaves the stamp out."""
    doc = {} if fetched_at is None else {"_fetched_at": fetched_at}
    doc["index"] = index
    doc.update(extra)
    path = directory / f"meta_index_{fmt_lower}.json"
    path.write_text(json.dumps(doc, ensure_ascii=False), encoding="utf-8")
    return path


def burn_index(name="Mono-Red Burn"):
    """A small made-up index of three archetypes."""
    return {
        "format": "Modern",
        "archetypes": [
            {"name": name,
             "signature": [{"n": "goblin guide", "w": 1.0}, {"n": "lightning bolt", "w": 0.4},
                           {"n": "lava spike", "w": 0.9}],
             "main": [{"n": "goblin guide", "c": 4, "p": 100}, {"n": "monastery swiftspear", "c": 4, "p": 90},
                      {"n": "mountain", "c": 18, "p": 100}],
             "side": [{"n": "kozilek's return", "c": 2, "p": 60}]},
            {"name": "Izzet Murktide",
             "signature": [{"n": "murktide regent", "w": 1.0}, {"n": "dragon's rage channeler", "w": 0.8}],
             "main": [{"n": "lightning bolt", "c": 4, "p": 100}, {"n": "counterspell", "c": 3, "p": 80}],
             "side": []},
            {"name": "Ürza's Saga Control",
             "signature": [{"n": "urza's saga", "w": 1.2}],
             "main": [],
             "side": []},
        ],
    }
