"""The overlay's own window: position, size, compact mode, closing to the
tray, round corners; and the log-watch status the dashboard shows."""
import os
import time

import pytest

from service import api as api_module
from service import paths
from service.api import Api


@pytest.fixture
def bridge(overlay):
    b = Api()
    b.attach_window(overlay)
    return b


def test_before_the_window_is_attached_nothing_happens(capsys):
    bridge = Api()
    assert bridge.get_window_pos() == {"x": 0, "y": 0}
    assert bridge.move_window(1, 2) is None and bridge.resize_window(1, 2) is None and bridge.close_app() is None
    assert capsys.readouterr().out == ""


def test_window_position_as_the_web_view_reports_it(bridge, overlay):
    overlay.x, overlay.y = 10.5, -3
    assert bridge.get_window_pos() == {"x": 10.5, "y": -3}
    del overlay.x
    with pytest.raises(AttributeError):
        bridge.get_window_pos()


@pytest.mark.parametrize("x,y,moved_to", [(10.7, -3.2, (10, -3)), ("12", 4, (12, 4)), (True, 0, (1, 0)),
                                          ("abc", 10, None), (None, 1, None), (1e400, 0, None)])
def test_move_window(bridge, overlay, capsys, x, y, moved_to):
    assert bridge.move_window(x, y) is None
    assert overlay.calls == ([("move", *moved_to)] if moved_to else [])
    assert capsys.readouterr().out == ""


def test_a_failing_move_is_swallowed(bridge, overlay, capsys):
    overlay.failing.add("move")
    assert bridge.move_window(1, 2) is None and capsys.readouterr().out == ""


@pytest.mark.parametrize("width,height,size", [(0, 300, (320, 300)), (None, 300, (320, 300)), ("", 300, (320, 300)),
                                               (400, 0, (400, 0)), (400.9, "250", (400, 250))])
def test_resize_window(bridge, overlay, width, height, size):
    bridge.resize_window(width, height)
    assert overlay.calls == [("resize", *size)]


@pytest.mark.parametrize("width,height,error", [
    ("wide", 300, "invalid literal for int() with base 10: 'wide'"),
    (400, None, "int() argument must be a string, a bytes-like object or a real number, not 'NoneType'"),
])
def test_resize_with_bad_numbers_is_reported(bridge, overlay, capsys, width, height, error):
    bridge.resize_window(width, height)
    assert overlay.calls == [] and capsys.readouterr().out == f"[api] resize_window failed: {error}\n"


def test_resize_failure_is_reported(bridge, overlay, capsys):
    overlay.failing.add("resize")
    bridge.resize_window(1, 2)
    assert capsys.readouterr().out == "[api] resize_window failed: resize refused\n"


def test_bridge_methods_reject_missing_and_extra_arguments(bridge):
    for call in (lambda: bridge.move_window(1), lambda: bridge.resize_window(1, 2, 3),
                 lambda: bridge.set_collapsed(), lambda: bridge.move_dock_window(1)):
        with pytest.raises(TypeError):
            call()


@pytest.mark.parametrize("value,flag", [("no", True), ("x", True), (1, True), (0, False), (None, False), ([], False)])
def test_set_collapsed_passes_the_truth_value(recorder, calls, value, flag):
    Api().set_collapsed(value)  # without an anchor controller: nothing
    Api(anchor=recorder("anchor")).set_collapsed(value)
    assert calls == [("anchor", "set_collapsed", flag)]


def test_set_collapsed_failure_reaches_the_page(recorder):
    with pytest.raises(RuntimeError):
        Api(anchor=recorder("anchor", ["set_collapsed"])).set_collapsed(True)


class Tray:
    def __init__(self, icon):
        self._icon = icon


@pytest.mark.parametrize("tray,calls", [
    (None, [("destroy",)]), (Tray(None), [("destroy",)]), (object(), [("destroy",)]), (Tray("icon"), [("hide",)]),
])
def test_close_hides_to_the_tray_only_with_a_registered_icon(bridge, overlay, tray, calls):
    if tray is not None:
        bridge.attach_tray(tray)
    bridge.close_app()
    assert overlay.calls == calls
    assert bridge._window is overlay


def test_close_falls_back_to_destroy_when_hiding_fails(bridge, overlay, capsys):
    bridge.attach_tray(Tray("icon"))
    overlay.failing.add("hide")
    bridge.close_app()
    assert overlay.calls == [("hide",), ("destroy",)]
    assert capsys.readouterr().out == "[api] hide-to-tray failed, falling back to destroy: hide refused\n"
    overlay.failing.add("destroy")
    with pytest.raises(RuntimeError, match="destroy refused"):
        bridge.close_app()


def test_round_corners_asks_the_window_manager(overlay):
    desktop = api_module._desktop
    assert Api().try_dwm_round_corners() is True
    assert desktop.last_rounded() == overlay.handle
    desktop.set_corner_answer(-2147024809)  # E_INVALIDARG: a system that does not know the attribute
    assert Api().try_dwm_round_corners() is False
    assert desktop.round_corner_calls() == 2


def test_round_corners_without_a_window_does_not_ask(monkeypatch):
    assert Api().try_dwm_round_corners() is False
    assert api_module._desktop.round_corner_calls() == 0
    bridge = Api()
    bridge._get_hwnd = lambda: "not a handle"
    assert bridge.try_dwm_round_corners() is False

    def broken():
        raise OSError("no user32")

    bridge._get_hwnd = broken
    with pytest.raises(OSError):
        bridge.try_dwm_round_corners()


@pytest.fixture
def game_root(tmp_path):
    paths.point_at(game_root=tmp_path / "mtgo")
    yield tmp_path / "mtgo"
    paths.point_at(game_root=os.path.join(os.path.expanduser("~"), ".quorvane-sim", "mtgo"))


def write_log(root, deployment, name, mtime):
    folder = root / "Apps" / deployment / "Data"
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / f"Match_GameLog_{name}.dat"
    path.write_text("log")
    os.utime(path, (mtime, mtime))
    return path


NOW = 1_800_000_000.0


@pytest.fixture
def clock(monkeypatch):
    monkeypatch.setattr(time, "time", lambda: NOW)


def test_log_watch_status_without_logs(game_root, clock):
    (game_root / "Apps" / "a" / "Data").mkdir(parents=True)
    assert list(Api().get_log_watch_status().items()) == [
        ("found", False), ("path", ""), ("watching", True), ("latest_log_age_s", -1)]


@pytest.mark.parametrize("mtimes,age", [
    ([NOW - 59.9], 59), ([NOW - 600, NOW - 5.5, NOW - 3000], 5), ([NOW + 100], 0), ([NOW - 3600 * 30], 108000),
])
def test_log_watch_status_age_of_the_newest_log(game_root, clock, mtimes, age):
    for i, mtime in enumerate(mtimes):
        write_log(game_root, f"dep{i % 2}", f"{i:04x}-aa", mtime)
    assert Api().get_log_watch_status() == {
        "found": True, "path": os.path.dirname(paths.WATCH_DIR_GLOB), "watching": True, "latest_log_age_s": age}


def test_log_watch_status_when_every_log_vanishes(game_root, clock, monkeypatch):
    write_log(game_root, "a", "ab-01", NOW - 10)
    real_getmtime = os.path.getmtime

    def vanished(path):
        raise FileNotFoundError(2, "No such file or directory", path)

    monkeypatch.setattr(os.path, "getmtime", vanished)
    got = Api().get_log_watch_status()
    monkeypatch.setattr(os.path, "getmtime", real_getmtime)
    assert got["found"] is True and got["path"].endswith(os.path.join("Apps", "*")) and got["latest_log_age_s"] == -1


def test_log_watch_status_failure(game_root, clock, monkeypatch, capsys):
    write_log(game_root, "a", "ab-01", NOW - 10)

    def broken(path):
        raise PermissionError("denied")  # an OSError: counts as an unreadable time

    monkeypatch.setattr(os.path, "getmtime", broken)
    assert Api().get_log_watch_status()["latest_log_age_s"] == -1
    monkeypatch.setattr(os.path, "getmtime", lambda p: "yesterday")
    assert Api().get_log_watch_status() == {"found": False, "path": "", "watching": False, "latest_log_age_s": -1}
    assert capsys.readouterr().out.startswith("[api] get_log_watch_status failed: ")


def test_log_watch_status_needs_the_paths_constants(monkeypatch):
    monkeypatch.delattr(paths, "WATCH_DIR_GLOB")
    with pytest.raises(AttributeError):
        Api().get_log_watch_status()
