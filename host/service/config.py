"""Stand-in for the host's settings module: one JSON file of settings in the
user configuration directory."""
import json
import os

from service import paths

CONFIG_FILE = "config.json"

DEFAULTS = {
    "opacity": 0.95,
    "anchor_enabled": True,
    "show_in_background": False,
    "hide_sidebar_in_draft": False,
    "picklight_overlay_enabled": True,
    "username": "",
    "consent_version_accepted": 0,
    "show_stars": True,
    "show_wr": True,
    "show_wheel": True,
    "show_art": True,
    "hover_preview": True,
    "telemetry_opt_in": False,
}


def _config_path():
    return os.path.join(paths._user_config_dir(), CONFIG_FILE)


def load_config():
    """The saved settings over the defaults; a missing or unreadable file gives the defaults."""
    cfg = dict(DEFAULTS)
    try:
        with open(_config_path(), encoding="utf-8") as f:
            saved = json.load(f)
        if isinstance(saved, dict):
            cfg.update(saved)
    except (OSError, ValueError):
        pass
    return cfg


def save_config(cfg):
    path = _config_path()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(cfg, f, indent=2, ensure_ascii=False)
    os.replace(tmp, path)
