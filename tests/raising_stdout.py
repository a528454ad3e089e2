"""A host's sys.stdout whose next write raises what a signal handler raises
when a flush runs it: Ctrl+C's KeyboardInterrupt, or the SystemExit of a
SIGTERM handler. The exception must leave the module call that prints, as it
leaves Python's print()."""
import pytest

SIGNAL_EXCEPTIONS = [pytest.param(KeyboardInterrupt, id="KeyboardInterrupt"),
                     pytest.param(lambda: SystemExit("terminated"), id="SystemExit")]


class StdoutRaisingOnce:
    """Raises `exception` at its first write, then keeps every line it is
    given in `text`."""

    def __init__(self, exception):
        self.exception = exception
        self.text = ""

    def write(self, text):
        exception, self.exception = self.exception, None
        if exception is not None:
            raise exception
        self.text += text

    def flush(self):
        pass


def raise_in_the_next_print(monkeypatch, make_exception):
    """Puts a StdoutRaisingOnce in place of sys.stdout and returns it."""
    stdout = StdoutRaisingOnce(make_exception())
    monkeypatch.setattr("sys.stdout", stdout)
    return stdout


def assert_leaves_with_the_signal(call):
    """`call()` must raise, and what it raises must not be an Exception."""
    with pytest.raises(BaseException) as left:
        call()
    assert not isinstance(left.value, Exception), repr(left.value)
