"""Shared by every suite: this folder is on the import path, so the suites'
test helpers (local_server, process_exit, sanitizer_report) import by name.

It also serves the backend that tests' child processes talk to, from the
test's own process: a child then imports nothing that serving needs, and
never starts a server thread of its own as it ends (CPython 3.11 can crash
when a thread starts just as the interpreter finalizes)."""
import pytest

from local_server import serve_child_backend


@pytest.fixture(scope="module")
def child_backend():
    """The base address of local_server.serve_child_backend's backend."""
    backend = serve_child_backend()
    yield backend.base
    backend.close()
