"""The end of a process that opened pywebview windows.

pywebview runs each page call in a thread of its own, not a daemon thread;
one still handing its answer back to a page that has closed waits for ever,
and the interpreter's exit waits for every such thread. So once its windows
are gone the program ends the process itself, with its output written and
the status Python would have exited with:

    with window_exit.after_windows():
        sys.exit(main())

where main() opens its windows with window_exit.start(). atexit handlers do
not run then: the host's shutdown work belongs before the block's end. (The
extension modules' handler only makes the interpreter's finalization safe,
and there is none.) A program that opened no window ends as it always does.
"""
import ctypes
import os
import signal
import sys

_opened = False


def start(*args, **kwargs):
    """webview.start(*args, **kwargs): shows the windows created so far and
    returns once they are all closed."""
    global _opened
    import webview
    _opened = True
    return webview.start(*args, **kwargs)


class after_windows:
    """Around a program's body: once start() has run, leaving the block ends
    the process, whatever its other threads are doing."""

    def __enter__(self):
        return self

    def __exit__(self, kind, error, traceback):
        if _opened:
            _end(_status(error))
        return False


def _status(error):
    """The status Python's own exit gives for `error` ending the program
    (None: it ran to its end), after printing what Python would print."""
    if error is None:
        return 0
    if isinstance(error, SystemExit):
        if error.code is None:
            return 0
        if isinstance(error.code, int):
            # As Python takes it: a C long (-1 past one), cut to a C int.
            if not -sys.maxsize - 1 <= error.code <= sys.maxsize:
                return -1
            return ctypes.c_int(error.code).value
        print(error.code, file=sys.stderr)
        return 1
    sys.excepthook(type(error), error, error.__traceback__)
    if isinstance(error, KeyboardInterrupt):
        _flush()
        # Python ends by the signal, so that the shell sees the interrupt.
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGINT)
        return 128 + signal.SIGINT
    return 1


def _flush():
    """Writes out what is buffered; False when standard output cannot take it."""
    # Python's own exit passes over a stream that is gone or closed.
    try:
        if sys.stdout is not None and not sys.stdout.closed:
            sys.stdout.flush()
        written = True
    except Exception:
        written = False
    try:
        if sys.stderr is not None and not sys.stderr.closed:
            sys.stderr.flush()
    except Exception:
        pass
    return written


def _end(status):
    """Ends the process now with `status`, its output flushed."""
    # Python exits with 120 when its last flush of standard output fails.
    os._exit(status if _flush() else 120)
