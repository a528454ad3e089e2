"""The dashboard and suggested-deck windows: opening once, the exact window
options, finding them by title, moving and closing, page addresses, and the
chrome set through the native handle once the page has loaded."""
import os
import urllib.parse
import urllib.request

import pytest

from service import api as api_module
from service import paths, win32
from service.api import Api

DASHBOARD = "Quorvane \u2014 Dashboard"
SUGGESTED = "Quorvane \u2014 Suggested deck"

WINDOWS = [
    ("open_dock_window", "close_dock_window", DASHBOARD, "dock.html",
     dict(width=960, height=740, resizable=True, on_top=False, background_color="#11141a", frameless=True,
          easy_drag=False, min_size=(820, 600))),
    ("open_poolwright_window", "close_poolwright_window", SUGGESTED, "poolwright.html",
     dict(width=820, height=820, resizable=True, on_top=False, background_color="#11141a", frameless=True,
          easy_drag=True, min_size=(700, 560))),
]
IDS = ["dashboard", "suggested deck"]


def path_of(url):
    parts = urllib.parse.urlsplit(url)
    assert parts.scheme == "file" and not parts.query and not parts.fragment
    return urllib.request.url2pathname(parts.path)


@pytest.mark.parametrize("open_name,close_name,title,page,options", WINDOWS, ids=IDS)
def test_open_creates_the_window_once(webview, isolated, open_name, close_name, title, page, options):
    bridge = Api()
    assert getattr(bridge, open_name)() is True
    assert getattr(bridge, open_name)() is True
    assert len(webview.windows) == 1 and webview.windows[0].calls == [("show",)]
    (created,) = webview.created
    assert list(created) == ["title", "url", "js_api", "width", "height", "resizable", "on_top",
                             "background_color", "frameless", "easy_drag", "min_size"]
    assert created["title"] == title and created["js_api"] is bridge
    assert {k: created[k] for k in options} == options
    assert path_of(created["url"]) == str(isolated / "ui" / page)
    assert getattr(bridge, close_name)() is True and webview.windows == []
    assert getattr(bridge, close_name)() is False


@pytest.mark.parametrize("open_name,close_name,title,page,options", WINDOWS, ids=IDS)
def test_a_window_that_cannot_be_shown_gets_a_new_one_beside_it(webview, open_name, close_name, title, page,
                                                                options, capsys):
    stale = webview.open(title)
    stale.failing.add("show")
    assert getattr(Api(), open_name)() is True
    assert len(webview.windows) == 2 and capsys.readouterr().out == ""


@pytest.mark.parametrize("open_name,close_name,title,page,options", WINDOWS, ids=IDS)
def test_no_window_from_the_web_view_is_no_success(webview, open_name, close_name, title, page, options):
    webview.create_returns_none = True
    assert getattr(Api(), open_name)() is False


@pytest.mark.parametrize("open_name,line", [("open_dock_window", "[api] open_dock_window failed: "),
                                            ("open_poolwright_window", "[api] open_poolwright_window failed: ")])
def test_open_failures_are_reported(webview, monkeypatch, capsys, open_name, line):
    def broken(**kwargs):
        raise RuntimeError("no GUI")

    monkeypatch.setattr(webview, "create_window", broken)
    assert getattr(Api(), open_name)() is False
    assert capsys.readouterr().out == line + "no GUI\n"
    monkeypatch.delattr(paths, "_bundled_dir")
    assert getattr(Api(), open_name)() is False
    assert capsys.readouterr().out.startswith(line)


def test_a_window_without_a_loaded_event_still_opens(webview, monkeypatch):
    real = webview.create_window

    def old_style(**kwargs):
        window = real(**kwargs)
        del window.events
        return window

    monkeypatch.setattr(webview, "create_window", old_style)
    assert Api().open_dock_window() is True


@pytest.mark.parametrize("title,taken", [
    (DASHBOARD, True), (DASHBOARD + " (2)", True), ("quorvane \u2014 dashboard", False), (None, False),
    ("Quorvane \u2014 Dash", False), (b"Quorvane", False),
])
def test_windows_are_found_by_title_prefix(webview, title, taken):
    webview.open("Quorvane")
    window = webview.open(title, x=5, y=6)
    if title is None:
        del window.title
    assert Api().get_dock_window_pos() == ({"x": 5, "y": 6} if taken else {"x": 0, "y": 0})
    assert Api().close_dock_window() is taken


def test_dashboard_position_and_moves(webview, capsys):
    bridge = Api()
    assert bridge.get_dock_window_pos() == {"x": 0, "y": 0}
    assert bridge.move_dock_window(1, 2) is None and bridge.close_dock_window() is False
    assert capsys.readouterr().out == ""
    dock = webview.open(DASHBOARD, x=10.9, y=-4.5)
    assert bridge.get_dock_window_pos() == {"x": 10, "y": -4}
    bridge.move_dock_window(10.7, -3.2)
    assert dock.calls == [("move", 10, -3)]
    bridge.move_dock_window("left", 0)
    assert capsys.readouterr().out == "[api] move_dock_window failed: invalid literal for int() with base 10: 'left'\n"
    dock.x = "far"
    assert bridge.get_dock_window_pos() == {"x": 0, "y": 0}
    assert capsys.readouterr().out.startswith("[api] get_dock_window_pos failed: ")
    dock.failing.add("destroy")
    assert bridge.close_dock_window() is False
    assert capsys.readouterr().out == "[api] close_dock_window failed: destroy refused\n"


def test_without_a_web_view_the_operations_report(monkeypatch, capsys):
    import sys
    monkeypatch.setitem(sys.modules, "webview", None)
    bridge = Api()
    assert bridge.get_dock_window_pos() == {"x": 0, "y": 0}
    assert bridge.close_poolwright_window() is False
    out = capsys.readouterr().out.splitlines()
    assert [line.split(": ")[0] for line in out] == ["[api] get_dock_window_pos failed",
                                                      "[api] close_poolwright_window failed"]


@pytest.mark.parametrize("folder", ["My Apps", "#1", "100%", "why?", "a b#c%d?e", "Über"])
def test_page_address_survives_odd_bundle_directories(webview, tmp_path, folder):
    bundle = tmp_path / folder / "bundle"
    (bundle / "ui").mkdir(parents=True)
    paths.point_at(bundle_dir=bundle)
    Api().open_poolwright_window()
    url = webview.created[0]["url"]
    assert url.startswith("file:///") and path_of(url) == str(bundle / "ui" / "poolwright.html")


def pywebview_3_window(window):
    """A window as pywebview 3 (Debian 12) makes it: its events on itself."""
    window.loaded = window.events.loaded
    del window.events
    return window


@pytest.mark.parametrize("style,loaded", [
    (lambda window: window, lambda window: window.events.loaded),
    (pywebview_3_window, lambda window: window.loaded),
], ids=["events on window.events", "events on the window"])
def test_loaded_page_gets_its_chrome(webview, isolated, monkeypatch, style, loaded):
    (isolated / "branding" / "logo-icon.ico").write_bytes(b"ico")
    real = webview.create_window
    monkeypatch.setattr(webview, "create_window", lambda **kwargs: style(real(**kwargs)))
    bridge = Api()
    bridge.open_dock_window()
    window = webview.windows[0]
    api_module._desktop.set_window(DASHBOARD, 0xD0C)
    loaded(window).fire()
    icon = os.path.join(str(isolated), "branding", "logo-icon.ico")
    assert win32.calls == [("set_window_icon", 0xD0C, icon), ("set_window_dark_titlebar", 0xD0C, True),
                           ("enable_frameless_resize", 0xD0C), ("set_window_border_color", 0xD0C, "#11141a")]
    loaded(window).fire()  # every later load applies it again
    assert len(win32.calls) == 8


def test_chrome_without_an_icon_file_sets_the_rest():
    api_module._desktop.set_window(SUGGESTED, 7)
    Api()._set_secondary_window_icon(SUGGESTED)
    assert [c[0] for c in win32.calls] == ["set_window_dark_titlebar", "enable_frameless_resize",
                                           "set_window_border_color"]


def test_chrome_gives_up_after_ten_tries(capsys):
    Api()._set_secondary_window_icon(DASHBOARD)
    assert api_module._desktop.find_window_calls() == 10
    assert win32.calls == [] and capsys.readouterr().out == ""


def test_chrome_stops_at_the_first_failure(monkeypatch, capsys):
    api_module._desktop.set_window(DASHBOARD, 9)

    def broken(hwnd, on):
        raise OSError("dwm said no")

    monkeypatch.setattr(win32, "set_window_dark_titlebar", broken)
    Api()._set_secondary_window_icon(DASHBOARD)
    assert win32.calls == []
    assert capsys.readouterr().out == "[api] secondary window chrome set failed: dwm said no\n"
    monkeypatch.delattr(win32, "set_window_border_color")
    Api()._set_secondary_window_icon(DASHBOARD)
    assert capsys.readouterr().out.startswith("[api] secondary window chrome set failed: ")
    assert api_module._desktop.find_window_calls() == 1  # the missing function is found before any search
