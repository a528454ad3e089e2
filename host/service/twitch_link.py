"""Stand-in for the host's Twitch channel link: a link flow the user confirms
in the browser, then a linked channel until it is unlinked."""
import threading


class TwitchLink:
    def __init__(self, channel="quorvane_demo"):
        self._lock = threading.Lock()
        self._channel = channel
        self._state = "idle"
        self._linked = None

    def _flow(self):
        return {"state": self._state}

    def start_flow(self):
        with self._lock:
            self._state = "pending"
            return self._flow()

    def confirm(self):
        """The user approved the link in the browser."""
        with self._lock:
            if self._state == "pending":
                self._state, self._linked = "approved", self._channel

    def get_flow(self):
        with self._lock:
            return self._flow()

    def cancel_flow(self):
        with self._lock:
            if self._state == "pending":
                self._state = "idle"
            return self._flow()

    def get_status(self):
        with self._lock:
            if self._linked:
                return {"linked": True, "channel": self._linked}
            return {"linked": False, "reason": "not_linked"}

    def unlink(self):
        with self._lock:
            was_linked, self._linked, self._state = bool(self._linked), None, "idle"
            return {"ok": was_linked}
