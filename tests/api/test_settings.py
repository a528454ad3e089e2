"""Settings, consent and application info: what a save merges and persists,
its live effects and their order, the broadcast to the overlay page, the
terms of use, and the application info and links."""
import json
import webbrowser

import pytest

from service import api as api_module
from service import auth, config, win32
from service.api import Api
from service.routebook import DeckState

SCRIPT_START = "window.eventBus && eventBus.emit('settings-changed', "


def saved_on_disk():
    with open(config._config_path(), encoding="utf-8") as f:
        return json.load(f)


@pytest.fixture
def settings():
    return {"opacity": 0.9, "username": "", "show_stars": True, "show_wr": False, "show_wheel": 1,
            "show_art": "yes", "hover_preview": None, "auth_token": "secret", "auth_email": "a@b.c",
            "user_anon_id": "anon-1"}


def broadcasts(window):
    return [c[1] for c in window.calls if c[0] == "evaluate_js"]


def test_config_is_the_shared_dictionary_or_loaded_afresh(settings, monkeypatch):
    shared = Api(config=settings)
    assert shared._config() is settings
    loads = []
    monkeypatch.setattr(api_module, "load_config", lambda: loads.append(1) or {"opacity": 0.5})
    fresh = Api()
    first, second = fresh._config(), fresh._config()
    assert first == {"opacity": 0.5} and first is not second
    assert len(loads) == 2
    assert fresh._cfg is None  # nothing loaded is kept


def test_get_config_is_a_copy_without_the_sign_in_token(settings):
    bridge = Api(config=settings)
    got = bridge.get_config()
    assert "auth_token" not in got and got["auth_email"] == "a@b.c"
    got["opacity"] = 0.1
    assert bridge.get_config()["opacity"] == 0.9 and settings["auth_token"] == "secret"


def test_save_merges_persists_and_leaves_service_keys_alone(settings):
    bridge = Api(config=settings)
    result = bridge.save_settings({"opacity": 0.8, "new_key": [1], "auth_token": "forged", "auth_email": "x",
                                   "auth_validated_at": "now", "user_anon_id": "forged-id"})
    assert settings["opacity"] == 0.8 and settings["new_key"] == [1]
    assert (settings["auth_token"], settings["auth_email"], settings["user_anon_id"]) == ("secret", "a@b.c", "anon-1")
    assert "auth_validated_at" not in settings
    assert saved_on_disk() == settings
    assert "auth_token" not in result and result["new_key"] == [1]


def test_save_without_a_shared_dictionary_returns_what_it_loaded_and_merged():
    config.save_config({"opacity": 0.7, "username": "ann"})
    result = Api().save_settings({"show_wr": False})
    assert result == dict(config.DEFAULTS, opacity=0.7, username="ann", show_wr=False) == saved_on_disk()


@pytest.mark.parametrize("stored,applied", [
    (0, 1.0), (None, 1.0), ("", 1.0), (False, 1.0), (0.5, 0.5), ("0.5", 0.5), (" 0.25 ", 0.25), (1, 1.0),
])
def test_opacity_applied_to_the_overlay(overlay, stored, applied):
    bridge = Api(config={})
    bridge.save_settings({"opacity": stored})
    assert win32.calls == [("set_window_opacity", overlay.handle, applied)]
    assert type(win32.calls[0][2]) is float


def test_opacity_that_is_no_number_is_reported_and_the_save_goes_on(overlay, capsys):
    deck = DeckState(local_player="old")
    bridge = Api(config={"username": "ann"}, deck_state=deck)
    bridge.attach_window(overlay)
    bridge.save_settings({"opacity": "half"})
    assert capsys.readouterr().out == "[api] opacity apply failed: could not convert string to float: 'half'\n"
    assert saved_on_disk()["opacity"] == "half"
    assert deck.local_player == "ann" and len(broadcasts(overlay)) == 1


def test_opacity_without_the_overlay_or_the_window_module(monkeypatch, capsys):
    Api(config={}).save_settings({"opacity": 0.5})  # no native window: saved, nothing applied, no line
    assert win32.calls == [] and capsys.readouterr().out == ""
    monkeypatch.delattr(win32, "set_window_opacity")
    Api(config={}).save_settings({"opacity": 0.5})
    assert capsys.readouterr().out.startswith("[api] opacity apply failed: ")


def test_opacity_applies_only_when_sent(overlay):
    Api(config={"opacity": 0.3}).save_settings({"show_wr": True})
    assert win32.calls == []


def test_switches_follow_the_merged_settings_in_order(recorder, calls):
    bridge = Api(config={"anchor_enabled": True, "show_in_background": 1},
                 anchor=recorder("anchor"))
    bridge.attach_picklight(recorder("picklight"))
    bridge.save_settings({"hide_sidebar_in_draft": [], "show_in_background": "no", "anchor_enabled": 0,
                          "picklight_overlay_enabled": "off"})
    assert calls == [("anchor", "set_anchor_enabled", False), ("anchor", "set_show_in_background", True),
                     ("anchor", "set_hide_sidebar_in_draft", False), ("picklight", "set_enabled", True)]


def test_switches_only_for_sent_keys_and_held_controllers(recorder, calls):
    Api(config={}, anchor=recorder("anchor")).save_settings({"anchor_enabled": True, "username": "x"})
    Api(config={}).save_settings({"anchor_enabled": True, "picklight_overlay_enabled": True})
    for sent in (None, {}, ["anchor_enabled"]):
        bridge = Api(config={"anchor_enabled": True}, anchor=recorder("anchor"))
        bridge.attach_picklight(recorder("picklight"))
        bridge.save_settings(sent)
    assert calls == [("anchor", "set_anchor_enabled", True)]


def test_a_failing_anchor_setter_ends_the_save_after_saving(recorder, calls, overlay):
    deck = DeckState(local_player="old")
    bridge = Api(config={"username": "ann"}, deck_state=deck, anchor=recorder("anchor", ["set_anchor_enabled"]))
    bridge.attach_picklight(recorder("picklight"))
    bridge.attach_window(overlay)
    with pytest.raises(RuntimeError, match="anchor.set_anchor_enabled broke"):
        bridge.save_settings({"anchor_enabled": False, "picklight_overlay_enabled": True})
    assert saved_on_disk()["anchor_enabled"] is False
    assert calls == [("anchor", "set_anchor_enabled", False)]
    assert deck.local_player == "old" and broadcasts(overlay) == []


@pytest.mark.parametrize("username,expected", [
    ("  Ann  ", "Ann"), ("Old", "Old"), ("", "Old"), (None, "Old"), ("   ", "Old"),
    (42, "Old"), (["Ann"], "Old"),  # not a name: counts as none, and later saves still work
])
def test_local_player_follows_the_username_on_every_save(username, expected):
    deck = DeckState(local_player="Old")
    set_calls = []
    deck.set_local_player = lambda name: set_calls.append(name) or setattr(deck, "local_player", name)
    bridge = Api(config={"username": username}, deck_state=deck)
    bridge.save_settings(None)
    bridge.save_settings({"show_wr": True})
    assert deck.local_player == expected
    assert set_calls == ([expected] if expected != "Old" else [])


def test_local_player_needs_a_deck_state():
    assert Api(config={"username": "ann"}).save_settings({})["username"] == "ann"


def test_broadcast_sends_the_display_flags_as_stored(overlay, settings):
    bridge = Api(config=settings)
    bridge.attach_window(overlay)
    bridge.save_settings({"show_wr": "maybe"})
    assert broadcasts(overlay) == [
        SCRIPT_START + '{"show_stars": true, "show_wr": "maybe", "show_wheel": 1, "show_art": "yes", '
        '"hover_preview": null})']
    overlay.calls.clear()
    Api(config={"opacity": 1}, ).save_settings({})  # no window attached: no event, no line
    bridge._cfg = {}
    bridge.save_settings(None)
    payload = broadcasts(overlay)[0][len(SCRIPT_START):-1]
    assert json.loads(payload) == dict.fromkeys(["show_stars", "show_wr", "show_wheel", "show_art", "hover_preview"])


def test_broadcast_failure_is_reported_and_the_save_returns(overlay, capsys):
    overlay.failing.add("evaluate_js")
    bridge = Api(config={})
    bridge.attach_window(overlay)
    assert bridge.save_settings({"show_wr": True}) == {"show_wr": True}
    assert capsys.readouterr().out == "[api] settings broadcast failed: evaluate_js refused\n"


@pytest.mark.parametrize("version,stored,needs", [
    ("", "2026-05-07", False), (None, "2026-05-07", False), (7, "2026-05-07", False),
    ("2026-05-07", "2026-05-07", False), ("2025-01-01", "2025-01-01", True), ("2099-01-01", "2099-01-01", True),
])
def test_accepting_the_terms(version, stored, needs):
    settings = {}
    bridge = Api(config=settings)
    assert bridge.needs_consent() is True
    assert bridge.accept_terms(version) is None
    assert settings["consent_version_accepted"] == saved_on_disk()["consent_version_accepted"] == stored
    assert bridge.needs_consent() is needs


def test_consent_read_from_disk_without_a_shared_dictionary():
    bridge = Api()
    assert bridge.needs_consent() is True
    bridge.accept_terms("")
    assert bridge.needs_consent() is False


def test_app_info_and_logos(isolated, monkeypatch):
    (isolated / "branding" / "logo-icon-128.png").write_bytes(b"abc")
    bridge = Api()
    assert list(bridge.get_app_info().items()) == [
        ("name", "Quorvane"), ("version", "0.1.0"), ("tagline", "Your quiet second seat at the MTGO table"),
        ("website", "https://quorvane.example/"), ("terms_url", "https://quorvane.example/terms"),
        ("privacy_url", "https://quorvane.example/privacy"), ("current_terms_version", "2026-05-07")]
    monkeypatch.setattr(api_module, "APP_TAGLINE", "changed")
    assert bridge.get_app_info()["tagline"] == "changed"
    assert bridge.get_logo() == "data:image/png;base64,YWJj" and bridge.get_mtgo_logo() == ""


@pytest.fixture
def browser(monkeypatch):
    opened = []
    monkeypatch.setattr(webbrowser, "open", lambda url: opened.append(url) or True)
    return opened


@pytest.mark.parametrize("url", ["https://quorvane.example/terms", "http://127.0.0.1:8000/x?a=1#b",
                                 "HTTPS://Example.com"])
def test_open_url_opens_web_addresses(browser, capsys, url):
    assert Api().open_url(url) is None
    assert browser == [url] and capsys.readouterr().out == ""


@pytest.mark.parametrize("url,reason", [
    ("file:///etc/passwd", "only http and https addresses are opened, not 'file:///etc/passwd'"),
    ("javascript:alert(1)", "only http and https addresses are opened, not 'javascript:alert(1)'"),
    ("C:\\Windows\\system32\\calc.exe", "only http and https addresses are opened, not "
                                         "'C:\\\\Windows\\\\system32\\\\calc.exe'"),
    ("quorvane.example", "only http and https addresses are opened, not 'quorvane.example'"),
    (["https://x"], "the address is not text"),
])
def test_open_url_refuses_everything_else(browser, capsys, url, reason):
    Api().open_url(url)
    assert browser == [] and capsys.readouterr().out == f"[api] open_url failed: {reason}\n"


@pytest.mark.parametrize("url,reason", [
    ("https:///etc/passwd", "the address names no host: 'https:///etc/passwd'"),
    ("http://?q=1", "the address names no host: 'http://?q=1'"),
    ("https:quorvane.example", "only http and https addresses are opened, not 'https:quorvane.example'"),
    (" https://quorvane.example/", "only http and https addresses are opened, not ' https://quorvane.example/'"),
    ("https://quorvane.example/a b", "the address holds a space or a control character: "
                                      "'https://quorvane.example/a b'"),
    ("ht\ttps://quorvane.example/", "only http and https addresses are opened, not 'ht\\ttps://quorvane.example/'"),
    ("https://quorvane.example/\n", "the address holds a space or a control character: "
                                      "'https://quorvane.example/\\n'"),
    ("https://quorvane.example/\udc80", "the address holds a character that cannot be sent: "
                                          "'https://quorvane.example/\\udc80'"),
])
def test_open_url_refuses_what_the_sign_in_would_not_open_either(browser, capsys, url, reason):
    Api().open_url(url)
    assert browser == [] and capsys.readouterr().out == f"[api] open_url failed: {reason}\n"


def test_open_url_empty_does_nothing_and_a_failing_browser_is_reported(browser, capsys, monkeypatch):
    Api().open_url("")
    Api().open_url(None)
    assert browser == [] and capsys.readouterr().out == ""

    def broken(url):
        raise OSError("no browser")

    monkeypatch.setattr(webbrowser, "open", broken)
    Api().open_url("https://x")
    assert capsys.readouterr().out == "[api] open_url failed: no browser\n"


@pytest.fixture
def account_backend(monkeypatch):
    """The sign-in backend's "/me" on 127.0.0.1, confirming one account."""
    from local_server import QuietHandler, serve

    class Handler(QuietHandler):
        def do_GET(self):
            self.answer(200, json.dumps({"email": "ann@example.test"}).encode())

    server, address = serve(Handler)
    monkeypatch.setattr(auth, "AUTH_API_BASE", address + "/api/auth")
    yield
    server.shutdown()
    server.server_close()


@pytest.mark.parametrize("sent", [
    {"username": "\ud800"},
    {"username": "Ann", "notes": ["fine", {"deep": ("x\udfffy",)}]},
    {"\udc80": 1},
    {"show_stars": True, "layout": {"\ud83d": "the lone half of a pair"}},
    {"auth_token": "\ud800"},  # a key the save never merges is refused all the same
])
def test_text_that_cannot_be_saved_is_refused_before_anything_is_merged(settings, account_backend, sent):
    manager = auth.AuthManager(settings, config.save_config)
    bridge = Api(config=settings, auth_mgr=manager)
    bridge.save_settings({"username": "Ann \U0001F0A1"})  # text beyond the basic plane is fine
    before, on_disk = dict(settings), saved_on_disk()
    with pytest.raises(UnicodeEncodeError, match="surrogates not allowed"):
        bridge.save_settings(sent)
    assert settings == before and saved_on_disk() == on_disk
    # The shared settings still save: the sign-in's next confirmation reaches the file.
    assert manager.refresh_me()["email"] == "ann@example.test"
    assert saved_on_disk()["auth_email"] == "ann@example.test" and saved_on_disk()["username"] == "Ann \U0001F0A1"


def test_text_that_cannot_be_saved_is_found_under_deep_or_circular_nesting(settings):
    deep = ["\ud800"]
    for _ in range(100_000):
        deep = [deep]
    circle = {"name": "fine"}
    circle["self"] = circle
    bridge = Api(config=settings)
    before = dict(settings)
    for sent in [{"deep": deep}, {"bad": "\ud800", "loop": circle}]:
        with pytest.raises(UnicodeEncodeError):
            bridge.save_settings(sent)
        assert settings == before


@pytest.mark.parametrize("version", ["\ud800", "2026-05-07\udfff"])
def test_a_terms_version_that_cannot_be_saved_is_refused_before_it_is_stored(settings, version):
    manager = auth.AuthManager(settings, config.save_config)
    bridge = Api(config=settings, auth_mgr=manager)
    bridge.accept_terms("2025-01-01")
    before, on_disk = dict(settings), saved_on_disk()
    with pytest.raises(UnicodeEncodeError, match="surrogates not allowed"):
        bridge.accept_terms(version)
    assert settings == before and saved_on_disk() == on_disk
    # The shared settings still save: the sign-in's token and the page's next save reach the file.
    manager._save_token("tok-2", "ann@example.test")
    assert saved_on_disk()["auth_token"] == "tok-2"
    bridge.save_settings({"username": "Ann"})
    assert saved_on_disk()["username"] == "Ann" and saved_on_disk()["consent_version_accepted"] == "2025-01-01"
