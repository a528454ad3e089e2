"""Stand-in for the host's paths module: where the game client keeps its logs,
where the shipped files lie and where per-user data goes.

The real module looks in the user's Windows profile. This one keeps every
location in a module variable so the stand-in host and the tests can point it
at temporary directories with `point_at`.
"""
import glob
import os

_HERE = os.path.dirname(os.path.abspath(__file__))

# Per-match game logs are named Match_GameLog_<uuid>.dat.
PATTERN = "Match_GameLog_*.dat"
POLL_INTERVAL = 0.5

_game_root = os.path.join(os.path.expanduser("~"), ".quorvane-sim", "mtgo")
_config_dir = os.path.join(os.path.expanduser("~"), ".config", "Quorvane")
_bundle_dir = os.path.join(_HERE, "bundle")

# The game client's per-user data directories: one per deployment.
WATCH_DIR_GLOB = os.path.join(_game_root, "Apps", "*", "Data")


def point_at(game_root=None, config_dir=None, bundle_dir=None):
    """Moves the stand-in's locations (for the stand-in host and tests)."""
    global _game_root, _config_dir, _bundle_dir, WATCH_DIR_GLOB
    if game_root is not None:
        _game_root = str(game_root)
        WATCH_DIR_GLOB = os.path.join(_game_root, "Apps", "*", "Data")
    if config_dir is not None:
        _config_dir = str(config_dir)
    if bundle_dir is not None:
        _bundle_dir = str(bundle_dir)


def game_log_dir():
    """The directory the simulated client writes its logs to (stand-in only)."""
    return os.path.join(_game_root, "Apps", "current", "Data")


def text_log_path():
    """The game client's text log, Logs/mtgo.log (stand-in only)."""
    return os.path.join(_game_root, "Logs", "mtgo.log")


def find_active_watch_dir():
    """The candidate directory holding the newest per-match log, or ""."""
    newest, newest_mtime = "", -1.0
    for path in glob.glob(os.path.join(WATCH_DIR_GLOB, PATTERN)):
        try:
            mtime = os.path.getmtime(path)
        except OSError:
            continue
        if mtime > newest_mtime:
            newest, newest_mtime = os.path.dirname(path), mtime
    return newest


def _bundled_dir():
    return _bundle_dir


def _user_config_dir():
    return _config_dir
