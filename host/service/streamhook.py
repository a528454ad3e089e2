"""Stand-in for the host's file-tailing module: one `Streamhook` per per-match
game log, returning the events written since the previous poll.

The stand-in's log format is one JSON object per line, each an event with its
`kind` ("start", "play", "end", ...); an "end" event carries the game's
`result` text ("Alice wins the game"). A line that is not complete yet (no
line end) waits for the next poll; a line that is not a JSON object is skipped.
"""
import json


class Streamhook:
    def __init__(self, path):
        self.path = path
        self._offset = 0
        self._partial = b""

    def poll(self):
        """The events that became available since the last call, in order."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
        except OSError:
            return []
        self._offset += len(data)
        lines = (self._partial + data).split(b"\n")
        self._partial = lines.pop()
        events = []
        for raw in lines:
            try:
                event = json.loads(raw)
            except ValueError:
                continue
            if isinstance(event, dict) and "kind" in event:
                events.append(event)
        return events
