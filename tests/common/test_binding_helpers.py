"""The shared binding helpers behave as the interpreter does."""
import inspect
import io
import math
import subprocess
import sys
import threading
import time

import pytest

import _qv_probe as probe
from process_exit import LAST_EXIT_HANDLER
from raising_stdout import SIGNAL_EXCEPTIONS, assert_leaves_with_the_signal, raise_in_the_next_print


def test_print_line_goes_through_sys_stdout(monkeypatch):
    out = io.StringIO()
    monkeypatch.setattr(sys, "stdout", out)
    probe.print_line("[api] hello é")
    assert out.getvalue() == "[api] hello é\n"


def test_print_line_tolerates_missing_stdout(monkeypatch):
    monkeypatch.setattr(sys, "stdout", None)
    probe.print_line("nobody listens")


def test_exception_text_is_str_of_the_exception():
    def boom():
        raise KeyError("cards")

    assert probe.exception_text(boom) == str(KeyError("cards"))


class TextRaises(Exception):
    """An exception whose text form raises `raised`."""

    raised = None

    def __str__(self):
        raise self.raised


def raises_text_raising(raised):
    def boom():
        error = TextRaises()
        error.raised = raised
        raise error
    return boom


class Closed(io.StringIO):
    def write(self, text):
        raise ValueError("I/O operation on closed file.")


@pytest.mark.parametrize("exception", SIGNAL_EXCEPTIONS)
def test_a_signal_in_a_print_or_an_exceptions_text_leaves_the_caller(monkeypatch, exception):
    # What `except Exception` catches stays silent, as a diagnostic's failure must.
    monkeypatch.setattr(sys, "stdout", Closed())
    probe.print_line("nobody reads this")
    assert probe.exception_text(raises_text_raising(ValueError("no text"))) == "<unprintable exception>"
    assert probe.run_guarded("[x] ", raises_text_raising(ValueError("no text"))) is False
    # What it does not catch leaves, as it leaves print() and str(e).
    raise_in_the_next_print(monkeypatch, exception)
    assert_leaves_with_the_signal(lambda: probe.print_line("[api] hello"))
    assert_leaves_with_the_signal(lambda: probe.exception_text(raises_text_raising(exception())))
    raise_in_the_next_print(monkeypatch, exception)
    assert_leaves_with_the_signal(lambda: probe.run_guarded("[x] ", lambda: int("x")))
    assert_leaves_with_the_signal(lambda: probe.run_guarded("[x] ", raises_text_raising(exception())))


class Falsy(str):
    def __len__(self):
        return 0


@pytest.mark.parametrize("value", [0, 1, -1, 2**70, -(2**70), True, False, "", "x", [], [0], {}, {"k": 0},
                                   None, 0.0, -0.0, float("nan"), Falsy("text"), ()])
def test_truthiness(value):
    assert probe.is_truthy(value) is bool(value)


@pytest.mark.parametrize("value", ["12", " 7 ", 3.9, -3.9, True, "1_000"])
def test_int_and_float_match_builtins(value):
    assert probe.py_int(value) == int(value)
    assert probe.py_float(value) == float(value)


@pytest.mark.parametrize("value,error", [("x", ValueError), (None, TypeError), ("1.5", ValueError)])
def test_int_errors_match_builtins(value, error):
    with pytest.raises(error):
        probe.py_int(value)


@pytest.mark.parametrize("text", ["  Ünïcode ÇASE\t", "ǅemal", "they're bill's", "ß", "İstanbul"])
def test_string_methods_match_str(text):
    assert probe.str_lower(text) == text.lower()
    assert probe.str_strip(text) == text.strip()
    assert probe.str_title(text) == text.title()


def test_rounding_matches_round_and_format():
    values = [0.5, 1.5, 2.5, -2.5, 2.675, 0.125, 1/3, 2/3, 0.045, 1e-7, 123456.789, 0.0305]
    for x in values:
        assert probe.round0(x) == round(x), x
        for n in range(0, 5):
            got = probe.round_n(x, n)
            assert got == round(x, n) and math.copysign(1, got) == math.copysign(1, round(x, n)), (x, n)
            assert probe.format_fixed(x, n, False) == format(x, f".{n}f")
            assert probe.format_fixed(x, n, True) == format(x, f"+.{n}f")


def test_time_text_matches_isoformat():
    from datetime import datetime, timedelta, timezone

    epoch = datetime(1970, 1, 1, tzinfo=timezone.utc)
    for micros in [0, 1, 1_700_000_000_000_000, 1_700_000_000_123_456]:
        text = probe.format_utc_micros(micros)
        assert text == (epoch + timedelta(microseconds=micros)).isoformat()
        assert probe.parse_utc_micros(text) == micros
    assert probe.parse_utc_micros("not a time") is None


def test_bridge_methods_are_visible_to_the_web_view():
    bridge = probe.Bridge()
    assert inspect.ismethod(bridge.get_thing)
    facts = inspect.getfullargspec(bridge.get_thing)
    assert facts.args == ["self", "a", "b"]
    assert facts.defaults == (None,)
    assert inspect.getfullargspec(bridge.ping).args == ["self"]
    assert list(inspect.signature(bridge.get_thing).parameters) == ["a", "b"]
    assert bridge.get_thing(1) == (1, None)
    assert bridge.get_thing(a=1, b=2) == (1, 2)


def test_module_function_opens_its_doc_with_its_text_signature():
    f = probe.signed_pair
    assert f.__doc__ == "The two arguments as a tuple."
    assert f.__text_signature__ == "(first, second='')"
    facts = inspect.getfullargspec(f)
    assert facts.args == ["first", "second"] and facts.defaults == ("",)
    assert f(1) == (1, "") and f(second=2, first=1) == (1, 2)
    with pytest.raises(TypeError):
        f()
    # Functions defined after it still carry pybind11's generated signature.
    assert probe.round0.__doc__.startswith("round0(arg0: float)")


def test_thread_class_is_a_real_thread():
    cls = probe.ProbeThread
    assert issubclass(cls, threading.Thread)
    assert cls.__module__ == "_qv_probe"
    t = cls("x")
    assert isinstance(t, threading.Thread)
    assert t.daemon is True
    assert inspect.ismethod(t.run)
    assert inspect.getfullargspec(cls.__init__).args == ["self", "label"]
    assert list(inspect.signature(t.run).parameters) == []
    t.start()
    t.join(60)
    assert t.seen == ["x"]
    assert "label" in vars(t)


def test_attr_or_none_is_getattr_with_a_default():
    class Thing:
        present = 0

        @property
        def broken(self):
            raise KeyError("inside")

    assert probe.attr_or_none(Thing(), "present") == 0
    assert probe.attr_or_none(Thing(), "missing") is None
    with pytest.raises(KeyError):
        probe.attr_or_none(Thing(), "broken")


def test_guarded_steps_catch_what_except_exception_catches(capsys):
    def fails(error):
        def step():
            raise error
        return step

    assert probe.run_guarded("[x] step failed: ", lambda: None) is True
    assert probe.run_guarded("[x] step failed: ", fails(ValueError("bad value"))) is False
    assert probe.run_quietly(fails(OSError("gone"))) is False and probe.run_quietly(lambda: None) is True
    assert capsys.readouterr().out == "[x] step failed: bad value\n"
    for error in (KeyboardInterrupt(), SystemExit(3)):
        with pytest.raises(type(error)):
            probe.run_guarded("[x] ", fails(error))
        with pytest.raises(type(error)):
            probe.run_quietly(fails(error))
    assert capsys.readouterr().out == ""


class UnprintableError(Exception):
    def __str__(self):
        raise RuntimeError("no text")


def raising(error):
    def step():
        raise error
    return step


CAST_ERROR_TEXT = "Unable to cast Python instance"


@pytest.mark.parametrize("step, finished, text, python", [
    (lambda: 7, True, None, False),
    (raising(ValueError("bad value")), False, "bad value", True),
    (raising(ValueError("name \udcff")), False, "name \udcff", True),
    (raising(UnprintableError()), False, "<unprintable exception>", True),
    (lambda: "not an int", False, CAST_ERROR_TEXT, False),
])
def test_a_recovery_is_given_the_ordinary_failure(step, finished, text, python):
    got_finished, got_text, got_python = probe.run_or_recover(step)
    assert (got_finished, got_python) == (finished, python)
    if text == CAST_ERROR_TEXT:
        assert got_text.startswith(CAST_ERROR_TEXT)
    else:
        assert got_text == text


def test_a_recovery_never_sees_keyboard_interrupt_or_system_exit():
    for error in (KeyboardInterrupt(), SystemExit(3)):
        with pytest.raises(type(error)):
            probe.run_or_recover(raising(error))


def test_a_guarded_step_prints_cpp_failures_and_texts_without_utf8_form(monkeypatch):
    out = io.StringIO()
    monkeypatch.setattr(sys, "stdout", out)
    assert probe.run_guarded_int("[x] step failed: ", lambda: "not an int") is False
    assert probe.run_guarded("[x] step failed: ", raising(ValueError("name \udcff"))) is False
    cast_line, surrogate_line = out.getvalue().splitlines()
    assert cast_line.startswith("[x] step failed: " + CAST_ERROR_TEXT)
    assert surrogate_line == "[x] step failed: name \udcff"


def test_a_held_lock_is_released_after_the_call_and_after_an_error():
    lock = threading.Lock()
    assert probe.call_holding(lock, lock.locked) is True
    assert not lock.locked()
    with pytest.raises(ValueError):
        probe.call_holding(lock, lambda: int("x"))
    assert not lock.locked()


class ReleaseRaisesOnce:
    """A lock whose first release raises `exception` once the lock is let go."""

    def __init__(self, exception):
        self.lock = threading.Lock()
        self.exception = exception

    def acquire(self):
        return self.lock.acquire()

    def release(self):
        self.lock.release()
        exception, self.exception = self.exception, None
        if exception is not None:
            raise exception


@pytest.mark.parametrize("exception", SIGNAL_EXCEPTIONS)
def test_a_signal_in_a_held_locks_release_leaves_the_call_unless_another_error_already_does(exception):
    lock = ReleaseRaisesOnce(exception())
    assert_leaves_with_the_signal(lambda: probe.call_holding(lock, lambda: None))
    assert not lock.lock.locked()
    lock = ReleaseRaisesOnce(exception())
    with pytest.raises(ValueError):
        probe.call_holding(lock, lambda: int("x"))
    assert not lock.lock.locked()
    lock = ReleaseRaisesOnce(RuntimeError("release failed"))
    assert probe.call_holding(lock, lambda: "done") == "done"


class AskedLock:
    """A lock that tells when a thread has asked for it."""

    def __init__(self):
        self.lock = threading.Lock()
        self.asked = threading.Event()

    def acquire(self):
        self.asked.set()
        return self.lock.acquire()

    def release(self):
        self.lock.release()


def test_waiting_for_a_held_lock_lets_the_holder_run():
    lock = AskedLock()
    lock.acquire()
    lock.asked.clear()
    got = []
    waiter = threading.Thread(target=lambda: got.append(probe.call_holding(lock, lambda: "in")), daemon=True)
    waiter.start()
    assert lock.asked.wait(60)  # the holder needs the interpreter while the waiter waits
    lock.release()
    waiter.join(60)
    assert got == ["in"]


def test_wait_for_event_ends_when_set_or_timed_out():
    event = threading.Event()
    assert probe.wait_for_event(event, 0.3) is False  # several slices, none set
    assert probe.wait_for_event(event, 0) is False
    threading.Timer(0.1, event.set).start()
    assert probe.wait_for_event(event, 60) is True  # the event, not the time, ends it
    assert probe.wait_for_event(event, -1) is True


def exit_cleanly(thread_targets):
    """Runs a process that starts daemon threads on the given probe calls and
    exits at once; returns its output once it has ended without an error."""
    script = "import threading, _qv_probe as p\n" + "".join(
        f"threading.Thread(target=lambda: {call}, daemon=True).start()\n" for call in thread_targets)
    proc = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=60)
    assert proc.returncode == 0, proc.stderr.decode()
    return proc.stdout


def test_exit_while_threads_wait_for_an_event_is_clean():
    # Threads in a day-long wait hold nothing up at exit.
    exit_cleanly(["p.wait_for_event(threading.Event(), 86400)"] * 3)


def test_a_loop_away_from_the_interpreter_at_exit_comes_back_while_the_exit_work_runs():
    # The thread is in a GIL-free sleep as the exit begins: the exit does not
    # wait for it, and it runs on, as a daemon thread of plain Python does,
    # while the atexit handlers after the probe's still run.
    lines = exit_output(
        "import atexit, threading\n"
        "back = threading.Event()\n"
        "atexit.register(lambda: print('came back', back.wait(60), flush=True))\n"
        "import _qv_probe as p\n"
        "threading.Thread(target=lambda: p.away_then_call(0.2, back.set), daemon=True).start()\n")
    assert lines == ["came back True"]


class OwnMethods(str):
    def strip(self):
        return "own strip"

    def lower(self):
        return "own lower"


@pytest.mark.parametrize("text", [
    "", "plain", "Mixed CASE 42", " \t\n\x0b\x0c\r\x1c\x1d\x1e\x1f both ends \x1f\x1c\r ", "\x1b\x7f kept \x00",
    "ALL UPPER", "#77", "\u3000wide blank\u3000", "ÀÉ ascii after", "\x85next line\xa0",
])
def test_ascii_fast_paths_match_str(text):
    for method in ("lower", "strip"):
        got = getattr(probe, f"str_{method}")(text)
        assert got == getattr(text, method)() and type(got) is str, (method, text)


def test_unchanged_ascii_text_comes_back_as_itself():
    text = "already lower"
    assert probe.str_lower(text) is text
    assert probe.str_strip(text) is text


def test_a_subclass_keeps_its_own_methods():
    assert probe.str_lower(OwnMethods("ABC")) == "own lower"
    assert probe.str_strip(OwnMethods(" abc ")) == "own strip"


def test_vectorcall_functions_bind_arguments_as_python_does():
    def bind_two(first, second="default"):
        return first, second

    calls = [((1,), {}), ((1, 2), {}), ((), {"first": 1}), ((1,), {"second": 2}), ((), {"second": 2, "first": 1}),
             ((), {}), ((1, 2, 3), {}), ((1,), {"first": 1}), ((1,), {"third": 3}), ((), {"second": 2})]
    for args, kwargs in calls:
        try:
            want = bind_two(*args, **kwargs)
        except TypeError as e:
            with pytest.raises(TypeError) as got:
                probe.bind_two(*args, **kwargs)
            # The interpreter names a nested function by its qualified name.
            assert str(got.value) == str(e).replace(bind_two.__qualname__, "bind_two"), (args, kwargs)
        else:
            assert probe.bind_two(*args, **kwargs) == want


def test_join_thread_ends_with_the_thread_or_the_time():
    done = threading.Event()
    short = threading.Thread(target=lambda: time.sleep(0.1), daemon=True)
    short.start()
    probe.join_thread(short, 60)  # the thread's end, not the time, ends it
    assert not short.is_alive()
    waiting = threading.Thread(target=done.wait, daemon=True)
    waiting.start()
    probe.join_thread(waiting, 0.3)  # several slices
    assert waiting.is_alive()
    done.set()
    probe.join_thread(waiting, 60)
    assert not waiting.is_alive()


def exit_output(script):
    """Runs `script` as a process that must end without an error; returns its
    output lines."""
    proc = subprocess.run([sys.executable, "-c", script], capture_output=True, timeout=60)
    assert proc.returncode == 0, proc.stderr.decode()
    return proc.stdout.decode().splitlines()


def test_exit_neither_waits_for_a_call_under_way_nor_holds_one_begun_after_it():
    # One thread is in a probe call that runs Python code for ever; another
    # makes probe calls one after another. The exit does not wait for the
    # first, and the second goes on making calls while the atexit handlers
    # after the probe's run, as in plain Python.
    lines = exit_output(
        "import atexit, threading, time\n"
        "calls = [0]\n"
        "def calls_go_on():\n"
        "    seen = calls[0]\n"
        "    deadline = time.monotonic() + 60\n"
        "    while calls[0] == seen and time.monotonic() < deadline:\n"
        "        time.sleep(0.001)\n"
        "    return calls[0] > seen\n"
        "atexit.register(lambda: print('calls go on', calls_go_on(), flush=True))\n"
        + LAST_EXIT_HANDLER +
        "import _qv_probe as p\n"
        "def call_again_and_again():\n"
        "    while True:\n"
        "        p.away_then_call(0, lambda: calls.__setitem__(0, calls[0] + 1))\n"
        "def busy():\n"
        "    while True:\n"
        "        pass\n"
        "threading.Thread(target=lambda: p.away_then_call(0, busy), daemon=True).start()\n"
        "threading.Thread(target=call_again_and_again, daemon=True).start()\n"
        "main_ended()\n")
    assert lines == ["exit reached at once: True", "calls go on True"]


def test_the_exit_waits_for_a_thread_start_under_way():
    # The start is still under way, the GIL released, when the main thread
    # ends: the exit goes on only once it has returned, so the new thread is
    # never born into a finalizing interpreter (process_exit.py).
    lines = exit_output(
        LAST_EXIT_HANDLER +
        "import threading, time\n"
        "import _qv_probe as p\n"
        "starting = threading.Event()\n"
        "class SlowStart(threading.Thread):\n"
        "    def start(self):\n"
        "        starting.set()\n"
        "        time.sleep(0.1)\n"
        "        super().start()\n"
        "        print('started', flush=True)\n"
        "waiting = threading.Event()\n"
        "threading.Thread(target=lambda: p.start_thread(SlowStart(target=waiting.wait, daemon=True)),\n"
        "                 daemon=True).start()\n"
        "starting.wait(60)\n"
        "main_ended()\n")
    assert lines == ["started", "exit reached at once: True"]


def test_a_thread_start_once_the_main_thread_has_ended_is_refused():
    # From an atexit handler, as from any thread once threading's shutdown
    # has begun: the thread is not started, as CPython 3.12 and later refuse
    # it; before the shutdown the same start goes through.
    lines = exit_output(
        "import atexit, threading\n"
        "import _qv_probe as p\n"
        "def start():\n"
        "    thread = threading.Thread(target=lambda: print('ran', flush=True), daemon=True)\n"
        "    try:\n"
        "        p.start_thread(thread)\n"
        "        thread.join(60)\n"
        "    except RuntimeError as e:\n"
        "        print(e, '- never started:', thread.ident is None, flush=True)\n"
        "start()\n"
        "atexit.register(start)\n")
    assert lines == ["ran", "can't create new thread at interpreter shutdown - never started: True"]


def test_the_thread_running_the_exit_still_runs_calls_after_it():
    # An atexit handler that runs after the probe's stops a service from the
    # exiting thread: its calls and GIL-free waits go on as usual there,
    # while another thread waits in a call.
    lines = exit_output(
        "import atexit, threading\n"
        "atexit.register(lambda: p.away_then_call(0.05, lambda: print('stopped', flush=True)))\n"
        "import _qv_probe as p\n"
        "threading.Thread(target=lambda: p.wait_for_event(threading.Event(), 86400), daemon=True).start()\n")
    assert lines == ["stopped"]
