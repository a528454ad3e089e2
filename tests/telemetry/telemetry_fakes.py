"""A fake telemetry intake for the tests, and small helpers over collectors."""
import hashlib
import hmac
import json
import threading
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# The key the real intake checks signatures with, written out here so that a
# wrong module constant fails the tests.
INTAKE_KEY = ("0A8F0B6A9A1F0307D6B6A7D9F8E06999A7F4C4E1A8E95951F4D8D7A5A2D28596"
              "C8B4A8D8F8E8831D2B9E7E0F6C056759")


@dataclass
class Answer:
    status: int = 200
    # Sent only once this is set: by the test, or by the intake as the test
    # ends, so an answer never set free is one that never comes.
    release: threading.Event = None


@dataclass
class Upload:
    path: str
    headers: list
    body: bytes
    signature_ok: bool

    @property
    def events(self):
        return json.loads(self.body)["events"]

    def header(self, name):
        return dict((k.lower(), v) for k, v in self.headers)[name.lower()]


@dataclass
class FakeIntake:
    """Answers each POST with the next queued Answer (200 when none is queued)
    and keeps what arrived, the signature checked as the backend checks it.
    A held answer is set free at the test's end at the latest."""
    url: str = ""
    uploads: list = field(default_factory=list)
    answers: list = field(default_factory=list)
    redirected: list = field(default_factory=list)
    held: list = field(default_factory=list)
    arrived: threading.Condition = field(default_factory=threading.Condition)

    def answer(self, *answers):
        answers = [a if isinstance(a, Answer) else Answer(a) for a in answers]
        self.answers.extend(answers)
        self.held.extend(a.release for a in answers if a.release is not None)

    def release_all(self):
        for release in self.held:
            release.set()

    def wait_for(self, count, timeout=60.0):
        with self.arrived:
            assert self.arrived.wait_for(lambda: len(self.uploads) >= count, timeout), \
                f"{len(self.uploads)} uploads arrived, expected {count}"
        return self.uploads[:count]

    def event_ids(self, upload_index):
        return [e["event_id"] for e in self.uploads[upload_index].events]


def handler_for(intake):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            if self.path != "/api/telemetry":
                intake.redirected.append(self.path)
            stamp = self.headers.get("X-QV-Timestamp", "")
            expected = hmac.new(INTAKE_KEY.encode(), stamp.encode() + b"\n" + body, hashlib.sha256).hexdigest()
            answer = intake.answers.pop(0) if intake.answers else Answer()
            upload = Upload(self.path, list(self.headers.items()), body,
                            hmac.compare_digest(expected, self.headers.get("X-QV-Signature", "")))
            with intake.arrived:
                intake.uploads.append(upload)
                intake.arrived.notify_all()
            if answer.release is not None:
                answer.release.wait()
            self.send_response(answer.status)
            if 300 <= answer.status < 400:
                self.send_header("Location", "/elsewhere")
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"{}")

        def log_message(self, *args):
            pass

    return Handler


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False

    def handle_error(self, request, client_address):
        pass  # a client that gave up on a slow answer


def record_events(collector, count, start=0):
    for i in range(start, start + count):
        collector.record("draft_pick", "mkm", {"n": i})


def buffered_numbers(collector):
    return [e["data"]["n"] for e in collector._buffer]


def join_crash_reports():
    for thread in threading.enumerate():
        if thread.name == "crash-report":
            thread.join(60)
