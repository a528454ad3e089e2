"""The bridge object: construction, collaborators, the deck state it shows,
the overlay's handle, the module's bindings and logos, and what pywebview
sees of it."""
import base64
import inspect
import os

import pytest

from service import api as api_module
from service.api import Api
from service.routebook import DeckState, Routebook

# Every public member pywebview exposes to the pages, with its parameters.
EXPOSED = {
    "accept_terms": ["version"],
    "attach_anchor": ["anchor"],
    "attach_auth": ["auth_mgr"],
    "attach_picklight": ["picklight"],
    "attach_telemetry": ["telemetry"],
    "attach_tray": ["tray"],
    "attach_window": ["window"],
    "cancel_login": [],
    "cancel_twitch_link": [],
    "close_app": [],
    "close_dock_window": [],
    "close_poolwright_window": [],
    "dismiss_update": ["version"],
    "get_app_info": [],
    "get_auth_status": [],
    "get_card_thumb_uris": ["cat_ids"],
    "get_card_thumbs_by_names": ["names"],
    "get_config": [],
    "get_current_deck_name": [],
    "get_deck_state": [],
    "get_deck_suggestion": [],
    "get_dock_window_pos": [],
    "get_log_watch_status": [],
    "get_login_flow": [],
    "get_logo": [],
    "get_match_history": [],
    "get_match_list": [],
    "get_mtgo_logo": [],
    "get_overview_stats": ["time_window"],
    "get_past_draft": ["token"],
    "get_player_history": ["opponent_name"],
    "get_session_record": [],
    "get_sideboard_guide": ["opp_archetype"],
    "get_sideboard_suggestion": [],
    "get_tallyhall": ["your_format", "your_archetype"],
    "get_telemetry_status": [],
    "get_turn_indicator": [],
    "get_twitch_link_flow": [],
    "get_twitch_link_status": [],
    "get_update_info": [],
    "get_window_pos": [],
    "list_past_drafts": [],
    "logout": [],
    "move_dock_window": ["x", "y"],
    "move_window": ["x", "y"],
    "needs_consent": [],
    "open_dock_window": [],
    "open_poolwright_window": [],
    "open_url": ["url"],
    "ping": [],
    "quit_app": [],
    "refresh_auth": [],
    "reset_tallyhall": [],
    "resize_window": ["width", "height"],
    "save_settings": ["settings"],
    "set_active_match": ["uuid"],
    "set_collapsed": ["collapsed"],
    "set_telemetry_enabled": ["enabled"],
    "start_login": [],
    "start_twitch_link": [],
    "try_dwm_round_corners": [],
    "unlink_twitch_channel": [],
}

ATTRIBUTES = ["_cfg", "_routebook", "_deck_state", "_anchor", "_picklight", "_telemetry", "_draft_store",
              "_updater", "_auth_mgr", "_matchup_store", "_twitch_link", "_player_history_cache", "_window",
              "_hwnd", "_logo_uri", "_mtgo_logo_uri_cache", "_thumb_cache"]


def exposed_by_pywebview(obj):
    """The walk pywebview makes over its js_api: public names whose value is a
    method, with the parameters after self; other public objects are walked
    too, their methods exposed under "name.method"."""
    found = {}
    for name in dir(obj):
        if name.startswith("_"):
            continue
        value = getattr(obj, name)
        if inspect.ismethod(value):
            found[name] = inspect.getfullargspec(value).args[1:]
        elif not isinstance(value, (str, int, float, bool, type(None), list, dict, tuple)):
            for inner, params in exposed_by_pywebview(value).items():
                found[f"{name}.{inner}"] = params
    return found


def test_pywebview_sees_every_bridge_method_with_its_parameters():
    assert exposed_by_pywebview(Api()) == EXPOSED


# What the page-side stub pywebview writes for each method reaches besides
# its parameters, and the words a JavaScript parameter cannot be called.
STUB_GLOBALS = {"window", "arguments", "Math", "Promise", "JSON"}
JS_RESERVED = {"await", "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
               "do", "else", "enum", "eval", "export", "extends", "false", "finally", "for", "function", "if",
               "implements", "import", "in", "instanceof", "interface", "let", "new", "null", "package",
               "private", "protected", "public", "return", "static", "super", "switch", "this", "throw", "true",
               "try", "typeof", "var", "void", "while", "with", "yield"}


def test_no_page_visible_parameter_breaks_its_stub():
    clashes = {(name, param) for name, params in exposed_by_pywebview(Api()).items() for param in params
               if param in STUB_GLOBALS | JS_RESERVED}
    assert clashes == {("attach_window", "window")}  # the host's own call, never a page's


def test_constructor_takes_the_collaborators_in_order_and_keeps_them_private():
    init_args = inspect.getfullargspec(Api.__init__)
    params = init_args.args[1:]
    assert params == ["deck_state", "anchor", "telemetry", "draft_store", "updater", "auth_mgr",
                      "matchup_store", "routebook", "twitch_link", "config"]
    assert init_args.defaults == (None,) * len(params)
    given = [object() for _ in params]
    bridge = Api(*given)
    assert list(vars(bridge)) == ATTRIBUTES
    held = {name: getattr(bridge, "_" + name) for name in params if name != "config"}
    held["config"] = bridge._cfg
    assert all(held[name] is value for name, value in zip(params, given))
    assert bridge._picklight is None and bridge._window is None and bridge._hwnd == 0
    assert bridge._player_history_cache == {} and Api()._player_history_cache is not bridge._player_history_cache
    assert Api(config={"a": 1}, routebook=None)._cfg == {"a": 1}


def test_a_bare_bridge_works():
    bridge = Api()
    assert bridge.deck_state is None
    assert bridge._get_hwnd() == 0
    assert bridge.get_deck_state() is api_module._STUB_DECK
    assert bridge.get_match_list() == {"active_uuid": None, "count": 0, "matches": []}


def test_deck_state_with_and_without_a_registry():
    fallback, active = DeckState("fallback"), DeckState("active")
    book = Routebook()
    with_registry = Api(deck_state=fallback, routebook=book)
    assert with_registry.deck_state is None  # no active match: not the fallback
    book.all_matches["m1"] = active
    book.set_active("m1")
    assert with_registry.deck_state is active
    with_registry.deck_state = DeckState("written")
    assert with_registry.deck_state is active
    assert with_registry._deck_state.deck_name == "written"

    without = Api(deck_state=fallback)
    assert without.deck_state is fallback
    written = DeckState("written")
    without.deck_state = written
    assert without.deck_state is written


def test_attach_methods_replace_and_clear():
    bridge = Api(anchor="old anchor", telemetry="old collector", auth_mgr="old manager")
    bridge._hwnd = 77
    for method, attribute in [("attach_window", "_window"), ("attach_anchor", "_anchor"),
                              ("attach_picklight", "_picklight"), ("attach_tray", "_tray"),
                              ("attach_telemetry", "_telemetry"), ("attach_auth", "_auth_mgr")]:
        value = object()
        assert getattr(bridge, method)(value) is None
        assert getattr(bridge, attribute) is value
        getattr(bridge, method)(None)
        assert getattr(bridge, attribute) is None
    assert bridge._hwnd == 77  # attaching a window keeps the handle found


def test_hwnd_is_searched_until_found_then_kept():
    bridge = Api()
    assert bridge._get_hwnd() == 0 and bridge._get_hwnd() == 0
    assert api_module._desktop.find_window_calls() == 2
    api_module._desktop.set_window(Api.WINDOW_TITLE, 4242)
    assert bridge._get_hwnd() == 4242
    api_module._desktop.set_window(Api.WINDOW_TITLE, 0)  # the window is gone
    assert bridge._get_hwnd() == 4242
    assert api_module._desktop.find_window_calls() == 3


def test_window_title_is_the_product_name():
    assert Api.WINDOW_TITLE == api_module.APP_NAME == "Quorvane"


def test_module_binds_branding_settings_and_paths():
    from service import branding, config, paths
    for name in ["APP_NAME", "APP_TAGLINE", "APP_WEBSITE", "APP_TERMS_URL", "APP_PRIVACY_URL", "__version__"]:
        assert getattr(api_module, name) == getattr(branding, name)
    assert api_module.load_config is config.load_config and api_module.save_config is config.save_config
    assert api_module._bundled_dir is paths._bundled_dir
    assert api_module.CURRENT_TERMS_VERSION == "2026-05-07"
    assert list(api_module._STUB_DECK.items()) == [
        ("deck_name", ""), ("library_count", 0), ("lands_left", None), ("lands_total", None), ("in_hand", 0),
        ("main", []), ("side", []), ("is_stub", True)]


@pytest.mark.parametrize("content", [b"", b"\x89PNG\r", bytes(range(256)) * 3])
def test_logo_is_a_png_data_uri_of_the_file(isolated, content):
    (isolated / "branding" / "logo-icon-128.png").write_bytes(content)
    expected = "data:image/png;base64," + base64.b64encode(content).decode()
    assert api_module._logo_data_uri() == expected
    assert Api().get_logo() == expected


def test_five_byte_logo_gives_eight_base64_characters(isolated):
    (isolated / "branding" / "mtgo-logo.png").write_bytes(b"12345")
    uri = Api().get_mtgo_logo()
    assert uri.startswith("data:image/png;base64,") and len(uri) == len("data:image/png;base64,") + 8


def test_missing_or_unreadable_logos_give_empty_text(isolated):
    assert Api().get_logo() == "" and Api().get_mtgo_logo() == ""
    (isolated / "branding" / "logo-icon-128.png").mkdir()  # exists, cannot be read as a file
    assert Api().get_logo() == ""


def test_logos_follow_the_bound_bundle_directory(tmp_path, monkeypatch):
    (tmp_path / "branding").mkdir()
    (tmp_path / "branding" / "logo-icon-128.png").write_bytes(b"x")
    monkeypatch.setattr(api_module, "_bundled_dir", lambda: str(tmp_path))
    assert Api().get_logo() == "data:image/png;base64,eA=="
