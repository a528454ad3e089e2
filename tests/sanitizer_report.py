"""Where a sanitizer's report starts in a child process's standard error: a
report made at exit does not always show in the child's status."""

# The first line of an AddressSanitizer, UndefinedBehaviorSanitizer or
# LeakSanitizer report.
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer")


def report_start(stderr):
    """The index of the first report's first line in `stderr`; None when it
    holds no report."""
    found = [stderr.find(mark) for mark in SANITIZER_MARKS if mark in stderr]
    return min(found) if found else None
