"""The fake intake on 127.0.0.1 and collectors pointed at it."""
import threading

import pytest

from service import telemetry
from telemetry_fakes import FakeIntake, QuietServer, handler_for


@pytest.fixture
def intake():
    fake = FakeIntake()
    server = QuietServer(("127.0.0.1", 0), handler_for(fake))
    fake.url = f"http://127.0.0.1:{server.server_address[1]}/api/telemetry"
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.05}, daemon=True)
    thread.start()
    yield fake
    fake.release_all()
    server.shutdown()
    server.server_close()


@pytest.fixture
def pending_path(tmp_path):
    return tmp_path / "telemetry_pending.json"


@pytest.fixture(autouse=True)
def quick_module(monkeypatch, intake, pending_path):
    monkeypatch.setattr(telemetry, "ENDPOINT_URL", intake.url)
    monkeypatch.setattr(telemetry, "PERSIST_PATH", str(pending_path))
    # Long: a test that means its upload to time out, or stop() to give up
    # waiting, says so with a short one of its own.
    monkeypatch.setattr(telemetry, "HTTP_TIMEOUT_S", 60)
    monkeypatch.setattr(telemetry, "FLUSH_INTERVAL_S", 1)


@pytest.fixture
def saves():
    """The settings as each call of the save function saw them."""
    return []


@pytest.fixture
def collector(saves):
    """Makes collectors (opted in unless told otherwise) and ends their flush
    threads after the test."""
    made = []

    def make(config=None, opted_in=True):
        config = {"user_anon_id": "anon-1"} if config is None else config
        if opted_in:
            config["telemetry_opt_in"] = True
        c = telemetry.TelemetryCollector(config, lambda cfg: saves.append(dict(cfg)))
        made.append(c)
        return c

    yield make
    for c in made:
        c._stop = True
