"""Every public and named private function of the built modules, called with
inputs whose dunder methods and stand-in siblings change the caller's lists
and dicts while the module reads them. Exceptions are fine; the process must
survive, without a sanitizer report and in time.

Each batch of seeded cases, and each hand-made case, runs in a child process;
a crash fails the test and names the seed, batch, case and what was done to
its inputs. The children run side by side. Rerun a batch up to case INDEX with
    mutation_child.py generated SEED BATCH SIZE 0 INDEX+1 [SKIPPED,...]
in the sanitizer build's environment (see the asan.pytest.* CTest entries).

A module that reads an object after a callback freed it does not always
crash; with AddressSanitizer and Python objects allocated by malloc it
always does. So these tests run against the sanitizer build only.
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

import pytest

import crash_cases
import mutation_child
import service
from sanitizer_report import report_start

with open("/proc/self/maps", encoding="utf-8", errors="replace") as _maps:
    if "libasan" not in _maps.read():
        pytest.skip("needs the sanitizer build (build-asan/) and its runtime preloaded", allow_module_level=True)

SEED = 7103
BATCHES = 40
# One case per function in each batch.
BATCH_SIZE = len(mutation_child.SHAPE_NAMES)
# A child that takes this long is hung.
TIMEOUT_S = 60

HERE = os.path.dirname(os.path.abspath(__file__))
CHILD = os.path.join(HERE, "mutation_child.py")
# The package this test imported, wherever the path named it from.
PACKAGE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(service.__file__)))

# Seeded cases that crash today, by (batch, index): each is left out of its
# batch and expected to crash, after the batch's cases before it, until the
# module is mended; then its entry goes.
KNOWN_CRASHES = {}

# Hand-made cases that crash today.
KNOWN_NAMED_CRASHES = {}


class Outcome:
    """How a child ended: the case it was in, if it died, and its report."""

    def __init__(self, args, tmp_dir):
        env = dict(os.environ, PYTHONPATH=PACKAGE_ROOT, TMPDIR=tempfile.mkdtemp(dir=tmp_dir))
        try:
            done = subprocess.run([sys.executable, CHILD, *map(str, args)], env=env, capture_output=True,
                                  text=True, timeout=TIMEOUT_S, cwd=HERE)
            stdout, stderr, self.code = done.stdout, done.stderr, done.returncode
        except subprocess.TimeoutExpired as hung:
            stdout = _text(hung.stdout)
            stderr = _text(hung.stderr) + f"\nhung: no end after {TIMEOUT_S} s"
            self.code = None
        lines = stdout.splitlines()
        started = [line.split(" ")[1] for line in lines if line.startswith("start ")]
        finished = {line.split(" ")[1] for line in lines if line.startswith("done ")}
        said = {line.split(" ")[1]: line.split(" ", 2)[2] for line in lines if line.startswith("what ")}
        unfinished = [case for case in started if case not in finished]
        self.case = unfinished[-1] if unfinished else None
        self.what = said.get(self.case, "")
        start = report_start(stderr)
        self.failed = self.code != 0 or start is not None
        # The sanitizer's report from its first line; else how the child ended.
        self.report = stderr[start:][:5000] if start is not None else stderr[-3000:]

    def describe(self):
        how = "hung" if self.code is None else f"exit status {self.code}"
        return f"{how} in case {self.case or '(before the first case)'} {self.what}\n{self.report}"


def _text(data):
    return data.decode(errors="replace") if isinstance(data, bytes) else (data or "")


def _skipped(batch, but=None):
    return ",".join(str(i) for (b, i) in sorted(KNOWN_CRASHES) if b == batch and i != but)


def run_batch(batch, tmp_dir):
    """Descriptions of the crashes in a batch, going on past each one."""
    crashes, first = [], 0
    while first < BATCH_SIZE:
        outcome = Outcome(["generated", SEED, batch, BATCH_SIZE, first, BATCH_SIZE, _skipped(batch)], tmp_dir)
        if not outcome.failed:
            break
        crashes.append(outcome.describe())
        if outcome.case is None:
            break
        first = int(outcome.case.split("/")[2]) + 1
    return crashes


def run_known(batch, index, tmp_dir):
    return Outcome(["generated", SEED, batch, BATCH_SIZE, 0, index + 1, _skipped(batch, but=index)], tmp_dir)


@pytest.fixture(scope="module")
def children(tmp_path_factory):
    """Every child of this module, started at once; each test waits for its own."""
    tmp_dir = tmp_path_factory.mktemp("children")
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        jobs = {("named", name): pool.submit(Outcome, ["named", name], tmp_dir) for name in crash_cases.CASES}
        jobs.update({("known", key): pool.submit(run_known, *key, tmp_dir) for key in KNOWN_CRASHES})
        jobs.update({("batch", b): pool.submit(run_batch, b, tmp_dir) for b in range(BATCHES)})
        yield jobs


@pytest.mark.parametrize("batch", range(BATCHES))
def test_seeded_batch_survives(batch, children):
    crashes = children[("batch", batch)].result()
    assert not crashes, f"seed {SEED}, batch {batch}:\n\n" + "\n\n".join(crashes)


@pytest.mark.parametrize("batch, index", [
    pytest.param(b, i, marks=pytest.mark.xfail(strict=True, reason=reason), id=f"{SEED}/{b}/{i}")
    for (b, i), reason in sorted(KNOWN_CRASHES.items())])
def test_known_seeded_crash(batch, index, children):
    outcome = children[("known", (batch, index))].result()
    assert not outcome.failed, outcome.describe()


@pytest.mark.parametrize("name", [
    pytest.param(name, marks=[pytest.mark.xfail(strict=True, reason=KNOWN_NAMED_CRASHES[name])]
                 if name in KNOWN_NAMED_CRASHES else [], id=name)
    for name in crash_cases.CASES])
def test_hand_made_case_survives(name, children):
    outcome = children[("named", name)].result()
    assert not outcome.failed, outcome.describe()
