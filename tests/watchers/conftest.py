"""Fixtures for the watchers: a driven clock, cycles that end by a raising
sleep, a scripted stand-in for the file tails, and a captured queue."""
import os
import queue
import time

import pytest

import service.watchers as watchers

START = 1_800_000_000.0


class StopCycles(Exception):
    """Raised by the driven sleep to end a watcher's endless loop."""


class Clock:
    def __init__(self):
        self.now = START
        self.sleeps = []

    def time(self):
        return self.now


@pytest.fixture
def clock(monkeypatch):
    c = Clock()
    monkeypatch.setattr(time, "time", c.time)
    return c


@pytest.fixture
def cycles(monkeypatch, clock):
    """run(thread, n=1, step=0): runs n cycles; each sleep advances the clock by step."""

    def run(thread, n=1, step=0.0):
        left = [n]

        def sleep(seconds):
            clock.sleeps.append(seconds)
            clock.now += step
            left[0] -= 1
            if left[0] <= 0:
                raise StopCycles

        monkeypatch.setattr(time, "sleep", sleep)
        with pytest.raises(StopCycles):
            thread.run()

    return run


class FakeTail:
    def __init__(self, owner, path):
        self.owner, self.path = owner, path

    def poll(self):
        if self.path in self.owner.failing_polls:
            raise OSError("poll failed for " + os.path.basename(self.path))
        return self.owner.pending.pop(self.path, [])


class FakeTails:
    """Stands in for Streamhook: records the tails made and hands out the
    events fed for each path at its next poll."""

    def __init__(self):
        self.made = []
        self.pending = {}
        self.failing_opens = set()
        self.failing_polls = set()

    def __call__(self, path):
        if path in self.failing_opens:
            raise OSError("cannot open " + os.path.basename(path))
        self.made.append(path)
        return FakeTail(self, path)

    def feed(self, path, *events):
        self.pending.setdefault(path, []).extend(events)


@pytest.fixture
def fake_tails(monkeypatch):
    tails = FakeTails()
    monkeypatch.setattr(watchers, "Streamhook", tails)
    return tails


def drain(q):
    out = []
    while True:
        try:
            out.append(q.get_nowait())
        except queue.Empty:
            return out


@pytest.fixture
def events():
    return queue.Queue()
