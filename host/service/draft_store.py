"""Stand-in for the host's draft store: every draft the user took part in,
kept as one JSON file per draft token in a folder of the user configuration
directory, and listed newest first."""
import json
import os

from service import paths

# Header keys of a stored draft, as list_drafts gives them.
HEADER_KEYS = ("draft_token", "draft_set", "started_at", "updated_at", "status")


class DraftStore:
    def __init__(self, folder=None):
        self.folder = folder or os.path.join(paths._user_config_dir(), "drafts")
        self.stopped = False

    def _file(self, token):
        return os.path.join(self.folder, f"{token}.json")

    def save_draft(self, record):
        """Stores (or replaces) a draft record under its "draft_token"."""
        os.makedirs(self.folder, exist_ok=True)
        path = self._file(record["draft_token"])
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(path + ".tmp", path)

    def list_drafts(self):
        """The headers of the stored drafts, the most recently updated first."""
        if not os.path.isdir(self.folder):
            return []
        headers = []
        for name in sorted(os.listdir(self.folder)):
            if not name.endswith(".json"):
                continue
            with open(os.path.join(self.folder, name), encoding="utf-8") as f:
                record = json.load(f)
            header = {key: record.get(key, "") for key in HEADER_KEYS}
            header["picks"] = len(record.get("draft_picks_made") or [])
            headers.append(header)
        headers.sort(key=lambda h: h["updated_at"], reverse=True)
        return headers

    def load_draft(self, token):
        """The stored record of a draft token, or None."""
        path = self._file(token)
        if not os.path.isfile(path):
            return None
        with open(path, encoding="utf-8") as f:
            return json.load(f)

    def stop(self):
        """Everything is on disk after each save: nothing left to write."""
        self.stopped = True
