"""Stand-in for the host's update checker: it knows of at most one newer
release and stops reporting a version once the user dismisses it."""
import threading


class UpdateChecker:
    def __init__(self, known=None):
        self._lock = threading.Lock()
        self._known = dict(known) if known else None  # {"version", "url", "notes"} of the newest release
        self._dismissed = set()

    def announce(self, version, url="", notes=""):
        """What a finished check of the release feed would record."""
        with self._lock:
            self._known = {"version": version, "url": url, "notes": notes}

    def get_known_update(self):
        with self._lock:
            if self._known is None or self._known["version"] in self._dismissed:
                return None
            return dict(self._known)

    def dismiss_version(self, version):
        with self._lock:
            self._dismissed.add(version)
