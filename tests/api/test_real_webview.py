"""The bridge inside a real web view: Debian's pywebview on WebKitGTK under a
virtual X display, our own page calling the bridge through
window.pywebview.api and getting JSON answers back."""
import json
import os
import sys

import pytest

from child_process import on_virtual_display, run_bounded, virtual_display_env

HERE = os.path.dirname(os.path.abspath(__file__))


@pytest.fixture(scope="module")
def roundtrip(tmp_path_factory):
    """One run of the harness: its report lines by their first word."""
    scratch = tmp_path_factory.mktemp("roundtrip")
    run = run_bounded(on_virtual_display([sys.executable, os.path.join(HERE, "webview_page", "roundtrip.py"),
                                          str(scratch)]), 120, env=virtual_display_env(tmp_path_factory.mktemp("home")))
    lines = dict(line.split(" ", 1) for line in run.stdout.splitlines() if line[:1].isupper() and " " in line)
    assert {"ANSWERS", "DOCK"} <= set(lines), run.stdout + run.stderr
    lines["scratch"] = scratch
    lines["stdout"] = run.stdout
    return lines


def test_a_page_calls_the_bridge_and_gets_json_answers(roundtrip):
    answers = json.loads(roundtrip["ANSWERS"])
    assert "error" not in answers, answers

    assert answers["app_info"]["name"] == "Quorvane"
    assert answers["app_info"]["current_terms_version"] == "2026-05-07"
    assert answers["deck_state"]["deck_name"] == "Izzet Prowess" and answers["deck_state"]["is_stub"] is False
    assert answers["saved"] == {"show_stars": True, "show_wr": False, "username": " Ann "}
    assert answers["match_list"] == {"active_uuid": "m-1", "count": 2, "matches": [
        {"uuid": "m-1", "opponent_name": "Bo", "opponent_archetype": "", "is_active": True},
        {"uuid": "m-2", "opponent_name": "Cy", "opponent_archetype": "", "is_active": False}]}
    tallyhall = answers["tallyhall"]
    assert tallyhall["total_games"] == 2
    assert [(r["your_format"], r["opp_archetype"], r["wins"], r["win_rate"]) for r in tallyhall["rows"]] == [
        ("Modern", "Burn", 1, 1.0)]
    assert answers["kinds"] == {"app_info": "object", "deck_state": "object", "matches_is_array": True,
                                "is_stub": False, "count": 2}

    assert json.loads(roundtrip["SETTINGS"]) == {"show_stars": True, "show_wr": False, "auth_token": "secret",
                                             "username": " Ann "}
    assert json.loads(roundtrip["LOCAL_PLAYER"]) == "Ann"
    with open(roundtrip["scratch"] / "config" / "config.json", encoding="utf-8") as f:
        assert json.load(f)["show_wr"] is False


def test_the_page_is_given_every_bridge_method_with_its_parameters(roundtrip):
    functions = json.loads(roundtrip["ANSWERS"])["functions"]
    assert {name: params for name, params in functions.items() if "." not in name} == json.loads(roundtrip["BRIDGE"])
    # pywebview 4 and later also walk the public objects the bridge holds,
    # such as the deck state it shows, and give the page their methods.
    assert all(name.startswith("deck_state.") for name in functions if "." in name), functions


def test_the_page_moves_and_sizes_its_window(roundtrip):
    assert json.loads(roundtrip["ANSWERS"])["window_calls"] == [None, None]
    assert json.loads(roundtrip["OVERLAY"]) == {"pos": {"x": 40, "y": 30}, "size": [420, 320]}


def test_the_dashboard_opens_from_a_bundle_directory_with_odd_characters(roundtrip):
    dock = json.loads(roundtrip["DOCK"])
    assert dock["opened"] is True and dock["closed"] is True
    assert dock["url"].endswith("/odd%20%231%20100%25%3F%20dir/bundle/ui/dock.html")
    assert dock["page"]["page"].endswith("/odd #1 100%? dir/bundle/ui/dock.html")
    assert dock["page"]["ping"].startswith("bridge ok \u00b7 ")
    assert dock["pos"] == {"x": 25, "y": 35}
    assert dock["chrome"] == ["enable_frameless_resize", "set_window_border_color", "set_window_dark_titlebar",
                              "set_window_icon"]


def test_no_window_call_of_the_bridge_failed(roundtrip):
    # The bridge reports a failed window call on its output, a hide to the tray among them.
    assert "[api]" not in roundtrip["stdout"], roundtrip["stdout"]


def test_a_page_reads_the_overview_for_a_named_window_or_all(roundtrip):
    overview = json.loads(roundtrip["ANSWERS"])["overview"]
    assert "error" not in overview, overview
    assert (overview["given"]["window"], overview["given"]["total_games"]) == ("30d", 2)
    assert (overview["unset"]["window"], overview["unset"]["window_games"]) == ("all", 2)
