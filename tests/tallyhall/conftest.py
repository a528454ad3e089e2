"""Shared helpers for the game record store tests."""
import json
from datetime import datetime, timedelta, timezone

import pytest

from service import tallyhall


def iso(moment):
    """The store's time text of an aware datetime."""
    return moment.astimezone(timezone.utc).isoformat()


def days_ago(days, **extra):
    return iso(datetime.now(timezone.utc) - timedelta(days=days, **extra))


def game(date, result="win", mine="Izzet Prowess", theirs="Gruul Stompy", fmt="Modern",
         match=None, index=None, **more):
    """A record as record_game builds it, with the date given."""
    record = {"date": date, "match_uuid": match, "game_index": index, "your_archetype": mine,
              "your_format": fmt, "opp_archetype": theirs, "opp_name": "", "result": result}
    record.update(more)
    return record


def write_history(directory, games):
    path = directory / "matchup_history.json"
    doc = {"version": "1.0", "updated_at": iso(datetime.now(timezone.utc)), "games": games}
    path.write_text(json.dumps(doc, indent=2, ensure_ascii=False), encoding="utf-8")
    return path


@pytest.fixture
def store_with(tmp_path):
    """A store loaded from a record file holding the given records."""
    def make(games):
        write_history(tmp_path, games)
        return tallyhall.MatchupStore(str(tmp_path))
    return make


@pytest.fixture(autouse=True)
def fresh_signature_memo(monkeypatch):
    monkeypatch.setattr(tallyhall, "_SIG_CACHE", {})
