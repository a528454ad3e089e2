"""Stand-in for the host's window module: layered-window opacity, window
chrome and the game client's window. Off Windows nothing is drawn; each call
is remembered in `calls` so the stand-in host and the tests can see it."""
calls = []

# The game client's window when one is open: (handle, process id, title).
mtgo_window = None


def set_window_opacity(hwnd, opacity):
    calls.append(("set_window_opacity", hwnd, opacity))


def set_window_icon(hwnd, icon_path):
    calls.append(("set_window_icon", hwnd, icon_path))


def set_window_dark_titlebar(hwnd, enabled):
    calls.append(("set_window_dark_titlebar", hwnd, enabled))


def enable_frameless_resize(hwnd):
    calls.append(("enable_frameless_resize", hwnd))


def set_window_border_color(hwnd, color):
    calls.append(("set_window_border_color", hwnd, color))


def find_mtgo_window():
    """(handle, process id, title) of the game client's window, or None."""
    return mtgo_window
