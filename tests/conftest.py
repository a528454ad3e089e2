"""Shared by every suite: this folder is on the import path, so the suites'
test helpers (local_server, process_exit, sanitizer_report) import by name."""
