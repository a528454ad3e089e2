"""Deck state, the match list behind the overlay's switcher, the liveness
probe and quitting."""
import time

import pytest

from service import api as api_module
from service.api import Api
from service.routebook import DeckState, Routebook


def registry(*matches, active=None):
    book = Routebook()
    for uuid, opponent in matches:
        book.all_matches[uuid] = DeckState(deck_name=f"deck {uuid}", opponent_name=opponent)
    book.active_uuid = active
    return book


def history(*entries, available=True):
    result = {"available": available}
    if entries is not None:
        result["data"] = {"entries": list(entries)}
    return (1_800_000_000.0, result)


def test_deck_state_of_the_active_match():
    book = registry(("m1", "Bo"), active="m1")
    bridge = Api(routebook=book)
    assert bridge.get_deck_state() == book.all_matches["m1"].to_dict()
    assert bridge.get_current_deck_name() == "deck m1"
    book.all_matches["m1"].wins = 2
    assert bridge.get_session_record() == {"wins": 2, "losses": 0}


@pytest.mark.parametrize("bridge", [Api(), Api(routebook=registry(("m1", "Bo"))),
                                    Api(routebook=Routebook(), deck_state=DeckState("fallback"))],
                         ids=["bare", "no active match", "registry over fallback"])
def test_without_a_deck_state(bridge):
    first = bridge.get_deck_state()
    assert first is bridge.get_deck_state() is api_module._STUB_DECK and first["is_stub"] is True
    assert bridge.get_current_deck_name() == ""
    record = bridge.get_session_record()
    assert list(record.items()) == [("wins", 0), ("losses", 0)]
    assert record is not bridge.get_session_record()


def test_fallback_deck_state_serves_without_a_registry():
    bridge = Api(deck_state=DeckState("Izzet Prowess"))
    assert bridge.get_deck_state()["deck_name"] == "Izzet Prowess"
    assert bridge.get_current_deck_name() == "Izzet Prowess"


def test_errors_of_the_deck_state_reach_the_page():
    class Broken(DeckState):
        def to_dict(self):
            raise KeyError("lands")

    with pytest.raises(KeyError):
        Api(deck_state=Broken()).get_deck_state()


def test_match_list_rows_in_registry_order():
    book = registry(("m2", "Cy"), ("m1", ""), ("m3", None), active="m1")
    bridge = Api(routebook=book)
    got = bridge.get_match_list()
    assert list(got) == ["active_uuid", "count", "matches"]
    assert got["active_uuid"] == "m1" and got["count"] == 3
    assert [list(row.items()) for row in got["matches"]] == [
        [("uuid", "m2"), ("opponent_name", "Cy"), ("opponent_archetype", ""), ("is_active", False)],
        [("uuid", "m1"), ("opponent_name", ""), ("opponent_archetype", ""), ("is_active", True)],
        [("uuid", "m3"), ("opponent_name", ""), ("opponent_archetype", ""), ("is_active", False)],
    ]


def test_match_with_a_failing_or_empty_snapshot_is_still_listed():
    class Failing(DeckState):
        def to_dict(self):
            raise RuntimeError("torn")

    class Empty(DeckState):
        def to_dict(self):
            return None

    book = registry(("ok", "Bo"))
    book.all_matches["bad"] = Failing()
    book.all_matches["none"] = Empty()
    bridge = Api(routebook=book)
    bridge._player_history_cache[""] = history({"event_date": "2026-01-01", "archetype": "Nameless"})
    rows = bridge.get_match_list()["matches"]
    assert [(r["uuid"], r["opponent_name"], r["opponent_archetype"]) for r in rows] == [
        ("ok", "Bo", ""), ("bad", "", ""), ("none", "", "")]


def test_count_is_the_registry_own():
    class Counting(Routebook):
        match_count = 7

    book = Counting()
    book.all_matches["m1"] = DeckState()
    got = Api(routebook=book).get_match_list()
    assert got["count"] == 7 and len(got["matches"]) == 1


@pytest.mark.parametrize("cached,archetype", [
    (history({"event_date": "2026-03-01", "archetype": "Old"}, {"event_date": "2026-04-01", "archetype": "New"},
             {"event_date": "2026-02-01", "archetype": "Older"}), "New"),
    (history({"event_date": "2026-04-01", "archetype": "First"}, {"event_date": "2026-04-01", "archetype": "Second"}),
     "First"),
    (history({"archetype": "Undated"}, {"event_date": "", "archetype": "Empty date"},
             {"event_date": "2020-01-01", "archetype": "Dated"}), "Dated"),
    (history({"event_date": "2026-01-01", "archetype": None}), ""),
    (history({"event_date": "2026-01-01"}), ""),
    (history(), ""),
    ((0, {"available": False}), ""),
    ((0, {"available": True, "data": {}}), ""),
    ((0, {"available": True, "data": {"entries": None}}), ""),
    ((0, None), ""),
    (history({"event_date": 20260101, "archetype": "Number date"}, {"event_date": "x", "archetype": "Text"}), ""),
])
def test_opponent_archetype_from_the_cached_history(cached, archetype):
    bridge = Api(routebook=registry(("m1", "Bo"), active="m1"))
    bridge._player_history_cache["bo"] = cached
    assert bridge.get_match_list()["matches"][0]["opponent_archetype"] == archetype


@pytest.mark.parametrize("name,key", [
    ("  Ann Smith ", "ann_smith"), ("ÁRPÁD", "_rp_d"), ("o'Brien-Jr_2", "o_brien-jr_2"), ("\tZED\n", "zed"),
])
def test_cached_history_is_found_under_the_cleaned_name(name, key):
    bridge = Api(routebook=registry(("m1", name)))
    bridge._player_history_cache[key] = history({"event_date": "2026-05-01", "archetype": "Boros Aggro"})
    row = bridge.get_match_list()["matches"][0]
    assert row["opponent_name"] == name and row["opponent_archetype"] == "Boros Aggro"


def test_match_list_walks_a_copy_while_the_registry_grows():
    book = registry(("m1", "Bo"), ("m2", "Cy"), active="m2")

    class Growing(DeckState):
        def to_dict(self):  # the host's dispatcher adds a match meanwhile
            book.all_matches[f"late{len(book.all_matches)}"] = DeckState()
            return super().to_dict()

    book.all_matches["m1"] = Growing(opponent_name="Bo")
    got = Api(routebook=book).get_match_list()
    assert [row["uuid"] for row in got["matches"]] == ["m1", "m2"]
    assert got["count"] == 3  # read after the rows


def test_set_active_match():
    book = registry(("m1", "Bo"), ("m2", "Cy"), active="m1")
    bridge = Api(routebook=book)
    got = bridge.set_active_match("m2")
    assert book.active_uuid == "m2" and got == bridge.get_match_list() and got["active_uuid"] == "m2"
    for ignored in ("", None, 5):
        assert bridge.set_active_match(ignored)["active_uuid"] == "m2"
    assert Api().set_active_match("m1") == {"active_uuid": None, "count": 0, "matches": []}


def test_turn_indicator_is_empty():
    assert Api(deck_state=DeckState()).get_turn_indicator() == ""


@pytest.mark.parametrize("hms,clock", [((7, 5, 9), "07:05:09"), ((21, 0, 0), "21:00:00"), ((0, 59, 59), "00:59:59")])
def test_ping_tells_the_local_time(monkeypatch, hms, clock):
    moment = time.struct_time((2026, 5, 7) + hms + (3, 127, 0))
    monkeypatch.setattr(time, "localtime", lambda *a: moment)
    assert Api().ping() == "bridge ok \u00b7 " + clock


class Tray:
    def __init__(self, log, fail=False):
        self.log, self.fail, self._icon = log, fail, object()

    def stop(self):
        self.log.append(("tray", "stop"))
        if self.fail:
            raise RuntimeError("tray gone")


def test_quit_stops_services_in_order_then_tray_then_every_window(webview, recorder, calls, capsys):
    bridge = Api(telemetry=recorder("telemetry"), draft_store=recorder("drafts"), auth_mgr=recorder("auth"))
    bridge.attach_tray(Tray(calls))
    windows = [webview.open("Quorvane"), webview.open("Quorvane \u2014 Dashboard"), webview.open("other")]
    windows[0].failing.add("destroy")
    assert bridge.quit_app() is None
    assert calls == [("telemetry", "stop"), ("drafts", "stop"), ("auth", "stop"), ("tray", "stop")]
    assert [w.calls for w in windows] == [[("destroy",)]] * 3
    assert webview.windows == [windows[0]] and capsys.readouterr().out == ""


def test_a_failing_stop_is_reported_and_the_rest_still_stop(webview, recorder, calls, capsys):
    bridge = Api(telemetry=recorder("telemetry", ["stop"]), auth_mgr=recorder("auth"))
    bridge.attach_tray(Tray(calls, fail=True))
    bridge.quit_app()
    assert calls == [("telemetry", "stop"), ("auth", "stop"), ("tray", "stop")]
    assert capsys.readouterr().out == "[api] shutdown _telemetry failed: telemetry.stop broke\n"


def test_quit_without_the_web_view_destroys_the_main_window(monkeypatch, recorder, calls):
    import sys
    monkeypatch.setitem(sys.modules, "webview", None)  # import fails
    bridge = Api()
    bridge.quit_app()  # nothing held: nothing to do
    bridge.attach_window(recorder("window"))
    bridge.quit_app()
    assert calls == [("window", "destroy")]
    bridge.attach_window(recorder("window", ["destroy"]))
    with pytest.raises(RuntimeError):
        bridge.quit_app()


def test_quit_twice_and_services_attached_late(webview, recorder, calls):
    bridge = Api()
    bridge.attach_telemetry(recorder("telemetry"))
    bridge.attach_auth(recorder("auth"))
    bridge.quit_app()
    bridge.attach_telemetry(None)
    bridge.quit_app()
    assert calls == [("telemetry", "stop"), ("auth", "stop"), ("auth", "stop")]
