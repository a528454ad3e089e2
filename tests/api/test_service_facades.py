"""The service facades: update notices, telemetry opt-in, sign-in, matchup
statistics and the dashboard overview, and the Twitch channel link, each with
its collaborator, without it, and with the real services of the package."""
import inspect
import socket

import pytest

from service import auth, tallyhall, telemetry
from service.api import Api
from service.twitch_link import TwitchLink
from service.updates import UpdateChecker

OVERVIEW_KEYS = ["window", "total_games", "window_games", "window_wins", "window_losses", "game_win_rate",
                 "match_wins", "match_losses", "match_win_rate", "month_games", "month_wins", "month_losses",
                 "month_win_rate", "current_streak", "daily_series", "top_decks", "most_faced_opp",
                 "best_matchup", "worst_matchup", "recent_matches"]

# Each facade with its arguments and its answer while the collaborator is missing.
FALLBACKS = [
    ("get_update_info", (), None),
    ("dismiss_update", ("1.2",), None),
    ("get_telemetry_status", (), {"enabled": False, "available": False}),
    ("set_telemetry_enabled", (True,), {"enabled": False, "available": False}),
    ("get_auth_status", (), {"signed_in": False}),
    ("start_login", (), {"state": "error", "error": "auth disabled"}),
    ("get_login_flow", (), {"state": "idle"}),
    ("cancel_login", (), {"state": "idle"}),
    ("logout", (), {"signed_in": False}),
    ("refresh_auth", (), {"signed_in": False}),
    ("get_tallyhall", (), {"total_games": 0, "rows": []}),
    ("get_tallyhall", ("Modern", "Burn"), {"total_games": 0, "rows": []}),
    ("reset_tallyhall", (), {"total_games": 0, "rows": []}),
    ("start_twitch_link", (), {"state": "error", "error": "unavailable"}),
    ("get_twitch_link_flow", (), {"state": "idle"}),
    ("cancel_twitch_link", (), {"state": "idle"}),
    ("get_twitch_link_status", (), {"linked": False, "reason": "unavailable"}),
    ("unlink_twitch_channel", (), {"ok": False}),
]


class Falsy:
    """A collaborator that is false in a truth test and logs every call."""

    def __init__(self, log):
        self._log = log

    def __bool__(self):
        return False

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        return lambda *args, **kwargs: self._log.append((name, args, kwargs)) or {"from": name}


@pytest.mark.parametrize("method, args, fallback", FALLBACKS)
def test_missing_collaborators_give_fixed_fallbacks(method, args, fallback, capsys):
    bare = Api()
    first = getattr(bare, method)(*args)
    assert first == fallback
    if isinstance(first, dict):
        first["tampered"] = True  # a page's change never reaches the next answer
        assert getattr(bare, method)(*args) == fallback
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("method, args, fallback", [row for row in FALLBACKS if "twitch" not in row[0]])
def test_a_collaborator_false_in_a_truth_test_counts_as_missing(method, args, fallback):
    log = []
    falsy = Falsy(log)
    bridge = Api(telemetry=falsy, updater=falsy, auth_mgr=falsy, matchup_store=falsy)
    assert getattr(bridge, method)(*args) == fallback
    assert log == []


def test_a_twitch_link_false_in_a_truth_test_is_still_called():
    log = []
    bridge = Api(twitch_link=Falsy(log))
    answers = [bridge.start_twitch_link(), bridge.get_twitch_link_flow(), bridge.cancel_twitch_link(),
               bridge.get_twitch_link_status(), bridge.unlink_twitch_channel()]
    calls = ["start_flow", "get_flow", "cancel_flow", "get_status", "unlink"]
    assert [name for name, _, _ in log] == calls
    assert answers == [{"from": name} for name in calls]


def test_twitch_link_answers_pass_through_unchanged():
    link = TwitchLink(channel="ann_plays")
    bridge = Api(twitch_link=link)
    assert bridge.get_twitch_link_status() == {"linked": False, "reason": "not_linked"}
    assert bridge.start_twitch_link() == {"state": "pending"}
    assert bridge.cancel_twitch_link() == {"state": "idle"}
    bridge.start_twitch_link()
    link.confirm()
    assert bridge.get_twitch_link_flow() == {"state": "approved"}
    assert bridge.get_twitch_link_status() == {"linked": True, "channel": "ann_plays"}
    assert bridge.unlink_twitch_channel() == {"ok": True}
    assert bridge.get_twitch_link_status()["linked"] is False


# ---- update notices ----

def test_update_notice_and_its_dismissal():
    checker = UpdateChecker({"version": "5", "url": "https://example.test/5", "notes": ""})
    bridge = Api(updater=checker)
    assert bridge.get_update_info() == {"version": "5", "url": "https://example.test/5", "notes": ""}
    assert bridge.dismiss_update(5) is None  # the number is handed on as the text "5"
    assert bridge.get_update_info() is None


class BrokenUpdater:
    def get_known_update(self):
        raise ValueError("feed unreadable")

    def dismiss_version(self, version):
        raise OSError("cannot save")


class Unprintable:
    def __str__(self):
        raise RuntimeError("no text")


@pytest.mark.parametrize("call, line", [
    (lambda b: b.get_update_info(), "[api] get_update_info failed: feed unreadable"),
    (lambda b: b.dismiss_update("5"), "[api] dismiss_update failed: cannot save"),
    (lambda b: b.dismiss_update(Unprintable()), "[api] dismiss_update failed: no text"),
])
def test_update_failures_print_one_line_and_give_none(call, line, capsys):
    assert call(Api(updater=BrokenUpdater())) is None
    assert capsys.readouterr().out == line + "\n"


# ---- telemetry ----

@pytest.fixture
def collector(tmp_path):
    config, saves = {}, []
    made = telemetry.TelemetryCollector(config, lambda cfg: saves.append(dict(cfg)))
    made.config_seen, made.saves = config, saves
    return made


@pytest.mark.parametrize("sent, stored", [("", False), (1, True), ("no", True), (0.0, False), (None, False),
                                          ([], False), ([0], True)])
def test_telemetry_opt_in_is_stored_as_a_boolean(collector, sent, stored):
    bridge = Api(telemetry=collector)
    assert bridge.set_telemetry_enabled(sent) == {"enabled": stored, "available": True}
    assert collector.config_seen["telemetry_opt_in"] is stored
    assert collector.saves[-1]["telemetry_opt_in"] is stored
    assert bridge.get_telemetry_status() == {"enabled": stored, "available": True}


def test_attached_services_take_effect_from_the_next_call(collector):
    bridge = Api()
    assert bridge.get_telemetry_status()["available"] is False
    assert bridge.attach_telemetry(collector) is None
    assert bridge.get_telemetry_status() == {"enabled": False, "available": True}
    bridge.attach_telemetry(None)
    assert bridge.set_telemetry_enabled(True) == {"enabled": False, "available": False}
    assert collector.is_enabled() is False

    manager = auth.AuthManager({"auth_token": "tok", "auth_email": "ann@example.test"}, lambda cfg: None)
    assert bridge.attach_auth(manager) is None
    assert bridge.get_auth_status()["email"] == "ann@example.test"
    bridge.attach_auth(None)
    assert bridge.get_auth_status() == {"signed_in": False}


# ---- sign-in ----

class FakeSignIn:
    """Answers every sign-in call with a dictionary naming the call."""

    def __init__(self):
        self.calls = []
        self.signed_in = True

    def _answer(self, name, **kwargs):
        self.calls.append((name, kwargs))
        return {"answer_of": name}

    def signed_in_status(self):
        self.calls.append(("signed_in_status", {}))
        return {"signed_in": self.signed_in}

    def start_device_flow(self, **kwargs):
        return self._answer("start_device_flow", **kwargs)

    def device_flow_status(self):
        return self._answer("device_flow_status")

    def cancel_device_flow(self):
        return self._answer("cancel_device_flow")

    def refresh_me(self):
        return self._answer("refresh_me")

    def logout(self):
        self.signed_in = False
        return self._answer("logout")


def test_sign_in_calls_are_forwarded_and_answered_unchanged():
    manager = FakeSignIn()
    bridge = Api(auth_mgr=manager)
    assert bridge.get_login_flow() == {"answer_of": "device_flow_status"}
    assert bridge.cancel_login() == {"answer_of": "cancel_device_flow"}
    assert bridge.refresh_auth() == {"answer_of": "refresh_me"}
    assert bridge.get_auth_status() == {"signed_in": True}
    # The status read after the sign-out, not the manager's own answer to it.
    assert bridge.logout() == {"signed_in": False}
    assert [name for name, _ in manager.calls] == ["device_flow_status", "cancel_device_flow", "refresh_me",
                                                   "signed_in_status", "logout", "signed_in_status"]


def failing_host_name():
    raise OSError("no host name")


@pytest.mark.parametrize("host_name, device", [(lambda: "ann-pc", "ann-pc"), (lambda: "", "Desktop"),
                                               (failing_host_name, "Desktop")])
def test_sign_in_starts_with_the_computer_name(monkeypatch, capsys, host_name, device):
    monkeypatch.setattr(socket, "gethostname", host_name)
    manager = FakeSignIn()
    assert Api(auth_mgr=manager).start_login() == {"answer_of": "start_device_flow"}
    assert manager.calls == [("start_device_flow", {"device_name": device, "open_browser": True})]
    assert capsys.readouterr().out == ""


def test_a_failing_start_of_sign_in_reaches_the_page():
    class Refusing(FakeSignIn):
        def start_device_flow(self, **kwargs):
            raise RuntimeError("flow refused")

    with pytest.raises(RuntimeError, match="flow refused"):
        Api(auth_mgr=Refusing()).start_login()


def test_sign_in_facades_over_the_real_manager():
    config, saves = {"auth_token": "tok", "auth_email": "ann@example.test", "auth_validated_at": "t0"}, []
    manager = auth.AuthManager(config, lambda cfg: saves.append(dict(cfg)))
    bridge = Api(auth_mgr=manager)
    assert bridge.get_auth_status() == {"signed_in": True, "email": "ann@example.test", "validated_at": "t0",
                                        "stale": True}
    assert bridge.get_login_flow()["state"] == "idle"
    assert bridge.cancel_login()["state"] == "idle"
    assert bridge.logout() == {"signed_in": False}
    assert "auth_token" not in config and saves
    assert bridge.refresh_auth() == {"signed_in": False}  # no token left: nothing to ask the backend


# ---- matchup statistics and overview ----

def record(store, mine, fmt, theirs, result, match):
    store.record_game(your_archetype=mine, your_format=fmt, opp_archetype=theirs, result=result,
                      match_uuid=match, game_index=1)


@pytest.fixture
def store(tmp_path):
    made = tallyhall.MatchupStore(str(tmp_path))
    record(made, "Izzet Prowess", "Modern", "Burn", "win", "m1")
    record(made, "Izzet Prowess", "Modern", "Burn", "loss", "m2")
    record(made, "Mono-Red", "Pioneer", "Rakdos", "win", "m3")
    return made


def test_summary_filters_rows_but_counts_every_game(store):
    bridge = Api(matchup_store=store)
    everything = bridge.get_tallyhall()
    assert everything["total_games"] == 3 and len(everything["rows"]) == 2
    assert everything["rows"] == store.aggregate(your_format=None, your_archetype=None)
    modern = bridge.get_tallyhall("Modern")
    assert modern["total_games"] == 3
    assert [(r["your_format"], r["opp_archetype"], r["wins"], r["losses"]) for r in modern["rows"]] == [
        ("Modern", "Burn", 1, 1)]
    assert bridge.get_tallyhall(your_archetype="Mono-Red")["rows"][0]["opp_archetype"] == "Rakdos"


def test_reset_empties_the_store_and_its_file(store, tmp_path):
    assert Api(matchup_store=store).reset_tallyhall() == {"total_games": 0, "rows": []}
    assert tallyhall.MatchupStore(str(tmp_path)).total_games() == 0


def test_summary_passes_false_filters_as_none_and_reads_the_total_last():
    calls = []

    class Store:
        def aggregate(self, **filters):
            calls.append(("aggregate", filters))
            return ["rows"]

        def total_games(self):
            calls.append(("total_games", {}))
            return 7

        def overview(self, **keywords):
            calls.append(("overview", keywords))
            return {"window": keywords["window"]}

    bridge = Api(matchup_store=Store())
    assert bridge.get_tallyhall("Modern", "") == {"total_games": 7, "rows": ["rows"]}
    assert bridge.get_tallyhall(None, 0)["total_games"] == 7
    assert bridge.get_overview_stats("30d") == {"window": "30d"}
    assert bridge.get_overview_stats() == {"window": "all"}
    assert calls == [("aggregate", {"your_format": "Modern", "your_archetype": None}), ("total_games", {}),
                     ("aggregate", {"your_format": None, "your_archetype": None}), ("total_games", {}),
                     ("overview", {"window": "30d"}), ("overview", {"window": "all"})]


@pytest.mark.parametrize("window", ["all", "year", "30d", "14d", "7d"])
def test_overview_fallback_matches_an_empty_store(tmp_path, window):
    fallback = Api().get_overview_stats(window)
    assert list(fallback) == OVERVIEW_KEYS and fallback["window"] == window
    assert fallback["current_streak"] == {"kind": "", "count": 0}
    empty = Api(matchup_store=tallyhall.MatchupStore(str(tmp_path))).get_overview_stats(window)
    assert list(empty) == list(fallback)
    # The store lays out its empty days; the fallback has no days at all.
    assert {**empty, "daily_series": []} == fallback
    assert all(day["games"] == 0 for day in empty["daily_series"])


@pytest.mark.parametrize("args, keywords, asked", [
    ((), {"window": "30d"}, "30d"), (("7d",), {"window": "14d"}, "14d"), (("7d",), {"window": None}, None),
    ((), {"window": None}, None), ((None,), {}, None)])
def test_overview_window_named_by_keyword(args, keywords, asked):
    asks = []

    class Store:
        def overview(self, **keywords):
            asks.append(keywords)
            return {}

    Api(matchup_store=Store()).get_overview_stats(*args, **keywords)
    assert asks == [{"window": asked}]
    assert Api().get_overview_stats(*args, **keywords)["window"] == asked


def test_overview_over_recorded_games(store):
    overview = Api(matchup_store=store).get_overview_stats("7d")
    assert overview == store.overview(window="7d")
    assert (overview["window"], overview["total_games"], overview["window_wins"]) == ("7d", 3, 2)


def test_collaborator_failures_reach_the_page():
    class Broken:
        def __getattr__(self, name):
            raise RuntimeError(f"{name} broke")

    broken = Broken()
    bridge = Api(telemetry=broken, auth_mgr=broken, matchup_store=broken, twitch_link=broken)
    for call in [bridge.get_telemetry_status, bridge.get_auth_status, bridge.logout, bridge.get_tallyhall,
                 bridge.get_overview_stats, bridge.get_twitch_link_status]:
        with pytest.raises(RuntimeError, match="broke"):
            call()


def test_page_visible_defaults():
    assert inspect.getfullargspec(Api().get_tallyhall).defaults == ("", "")
    assert inspect.getfullargspec(Api().get_overview_stats).defaults == ("all",)
