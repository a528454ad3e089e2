"""Fixtures for the bridge: the host's sibling modules pointed at temporary
directories, a stand-in web view with the members the bridge uses, the
stand-in desktop, and small collaborators that record what is called."""
import inspect
import sys
import types

import pytest

from service import api as api_module
from service import paths, win32

OVERLAY_HANDLE = 0x5150


@pytest.fixture(autouse=True)
def isolated(tmp_path, monkeypatch):
    """Every test gets its own config and bundle directories, an empty
    stand-in desktop and a fresh record of window-module calls."""
    bundle = tmp_path / "bundle"
    (bundle / "branding").mkdir(parents=True)
    (bundle / "ui").mkdir()
    monkeypatch.setattr(paths, "_config_dir", str(tmp_path / "config"))
    monkeypatch.setattr(paths, "_bundle_dir", str(bundle))
    monkeypatch.setattr(win32, "calls", [])
    api_module._desktop.reset()
    yield bundle
    api_module._desktop.reset()


class Event:
    """pywebview's event: handlers are added with +=; one whose signature
    takes no parameter is called without arguments, as pywebview does."""

    def __init__(self, window):
        self.handlers = []
        self.window = window

    def __iadd__(self, handler):
        self.handlers.append(handler)
        return self

    def fire(self):
        for handler in list(self.handlers):
            if inspect.signature(handler).parameters:
                handler(self.window)
            else:
                handler()


class FakeWindow:
    def __init__(self, webview, title="", x=0, y=0, width=300, height=600, **options):
        self.webview = webview
        self.title = title
        self.x, self.y, self.width, self.height = x, y, width, height
        self.options = options
        self.events = types.SimpleNamespace(loaded=Event(self))
        self.calls = []
        self.failing = set()  # names of operations that raise
        self.shown = True

    def _do(self, name, *args):
        self.calls.append((name, *args))
        if name in self.failing:
            raise RuntimeError(f"{name} refused")

    def show(self):
        self._do("show")
        self.shown = True

    def hide(self):
        self._do("hide")
        self.shown = False

    def move(self, x, y):
        self._do("move", x, y)
        self.x, self.y = x, y

    def resize(self, width, height):
        self._do("resize", width, height)
        self.width, self.height = width, height

    def destroy(self):
        self._do("destroy")
        if self in self.webview.windows:
            self.webview.windows.remove(self)

    def evaluate_js(self, script):
        self._do("evaluate_js", script)


class FakeWebview(types.ModuleType):
    """The module `webview` as the bridge uses it."""

    def __init__(self):
        super().__init__("webview")
        self.windows = []
        self.created = []  # the keyword arguments of each create_window call
        self.create_returns_none = False

    def create_window(self, **kwargs):
        self.created.append(kwargs)
        if self.create_returns_none:
            return None
        window = FakeWindow(self, **kwargs)
        self.windows.append(window)
        return window

    def open(self, title, **kw):
        """A window that is already open (opened by the host or the user)."""
        window = FakeWindow(self, title=title, **kw)
        self.windows.append(window)
        return window


@pytest.fixture
def webview(monkeypatch):
    fake = FakeWebview()
    monkeypatch.setitem(sys.modules, "webview", fake)
    return fake


@pytest.fixture
def overlay(webview):
    """The overlay window, open under the product's name, and its native window."""
    window = webview.open(api_module.APP_NAME, x=100, y=50, width=320, height=900)
    window.handle = OVERLAY_HANDLE  # its native handle on the stand-in desktop
    api_module._desktop.set_window(api_module.APP_NAME, OVERLAY_HANDLE)
    return window


class Recorder:
    """A collaborator whose every method call is logged in one shared list."""

    def __init__(self, name, log, failing=()):
        self._name, self._log, self._failing = name, log, set(failing)

    def __getattr__(self, method):
        if method.startswith("__"):
            raise AttributeError(method)

        def call(*args):
            self._log.append((self._name, method, *args))
            if method in self._failing:
                raise RuntimeError(f"{self._name}.{method} broke")

        return call


@pytest.fixture
def calls():
    return []


@pytest.fixture
def recorder(calls):
    return lambda name, failing=(): Recorder(name, calls, failing)


@pytest.fixture(scope="session")
def demo_section_lines():
    """One run of the stand-in host's demo without a display; gives a
    function from a section's tag ("demo:api-services") to its lines."""
    import os

    from child_process import run_bounded
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    out = run_bounded([sys.executable, "-m", "service.main", "--demo", "--seconds", "1"], 120, env=env)
    assert out.returncode == 0, out.stdout + out.stderr

    def lines(tag):
        # Another thread's print may leave part of its line in front of one of ours.
        return [line.split(f"[{tag}] ", 1)[1] for line in out.stdout.splitlines() if f"[{tag}] " in line]
    return lines
