"""The shared HTTP exchange against local servers: what goes on the wire, and
answers and failures as urllib.request.urlopen reports them."""
import http.client
import http.server
import json
import select
import signal
import socket
import ssl
import subprocess
import threading
import time
import urllib.error
import urllib.request

import pytest

import _qv_probe as probe
from interrupted_request import (BACKENDS, REQUEST_TIMEOUT_S, SIGNALS, WaitingBackend, finish, interrupt,
                                 read_line, start_child, wait_for_request)
from local_server import QuietHandler
from local_server import serve as serve_backend


class Handler(http.server.BaseHTTPRequestHandler):
    """Answers by path, and records every request it receives."""

    def log_message(self, *args):
        pass

    def _answer(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length) if length else b""
        self.server.received.append((self.command, self.path, list(self.headers.items()), body))
        route = self.path
        if route == "/slow":
            self.server.release.wait()  # no answer: the test ends first
            return
        if route == "/gated":
            self.server.arrived.set()
            self.server.gate.wait()
            return self._send(200, b"let through")
        if route == "/drip":
            body, gap = self.server.drip
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for piece in body:
                self.server.release.wait(gap)
                self.wfile.write(bytes([piece]))
                self.wfile.flush()
            return
        status = {"/ok": 200, "/missing": 404, "/broken": 500, "/moved": 302, "/teapot": 418}[route]
        extra = [("Location", "/ok")] if status == 302 else []
        self._send(status, b'{"archetypes": []}' if status == 200 else b"why: " + route.encode(),
                   extra + [("X-Note", "one"), ("X-Note", "two")])

    def _send(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    do_GET = do_POST = _answer


def serve(wrap=None):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.received = []
    server.release = threading.Event()
    server.arrived = threading.Event()
    server.gate = threading.Event()
    server.drip = (b"drips", 0.2)  # the body "/drip" sends a byte at a time, and the seconds between bytes
    if wrap:
        server.socket = wrap(server.socket)
    thread = threading.Thread(target=server.serve_forever, args=(0.05,), daemon=True)
    thread.start()
    return server


def stop(server):
    server.release.set()
    server.gate.set()
    server.shutdown()
    server.server_close()


@pytest.fixture(autouse=True)
def no_proxy(monkeypatch):
    for name in ("http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"):
        monkeypatch.delenv(name, raising=False)


@pytest.fixture
def server():
    server = serve()
    yield server
    stop(server)


# A time-out no answer of these servers comes near, however slow the machine:
# the tests that mean to reach one give a short one of their own.
LONG_S = 60
# The time-out of a request that was given none: a time-out the exchange
# ignored would never end a wait sooner.
DEFAULT_TIMEOUT_S = 10


def base(server, scheme="http"):
    return f"{scheme}://127.0.0.1:{server.server_address[1]}"


def by_urllib(method, url, headers, body, timeout):
    request = urllib.request.Request(url, data=body, headers=dict(headers), method=method)
    with urllib.request.urlopen(request, timeout=timeout) as answer:
        return answer.status, answer.reason, answer.read()


def failure(send):
    with pytest.raises(Exception) as caught:
        send()
    return caught.value


def test_requests_carry_only_the_callers_headers_in_order_and_the_body_as_sent(server):
    host = ("Host", f"127.0.0.1:{server.server_address[1]}")
    body = '{"device_code": "é", "n": 1}'.encode()
    cases = [
        ("GET", [], None, [host]),
        ("GET", [("User-Agent", "quorvane")], None, [host, ("User-Agent", "quorvane")]),
        ("GET", [("Accept", "application/json"), ("Authorization", "Bearer t0k"), ("X-Empty", "")],
         None, [host, ("Accept", "application/json"), ("Authorization", "Bearer t0k"), ("X-Empty", "")]),
        ("POST", [("Accept", "application/json"), ("Content-Type", "application/json")], body,
         [host, ("Accept", "application/json"), ("Content-Type", "application/json"),
          ("Content-Length", str(len(body)))]),
        # A big body would make curl ask for "Expect: 100-continue" by itself.
        ("POST", [("Content-Type", "application/json"), ("X-QV-Timestamp", "1700000000"),
                  ("X-QV-Signature", "ab" * 32), ("User-Agent", "quorvane-client/0.1")],
         b"[" + b"1," * 600_000 + b"1]",
         [host, ("Content-Type", "application/json"), ("X-QV-Timestamp", "1700000000"),
          ("X-QV-Signature", "ab" * 32), ("User-Agent", "quorvane-client/0.1"),
          ("Content-Length", str(1_200_003))]),
        ("POST", [], None, [host, ("Content-Length", "0")]),
    ]
    for method, headers, sent, expected in cases:
        server.received.clear()
        status, reason, answer_headers, answer = probe.send_http(
            method, base(server) + "/ok", headers, sent, LONG_S)
        assert (status, reason, answer) == (200, "OK", b'{"archetypes": []}')
        assert answer_headers[-3:] == [("X-Note", "one"), ("X-Note", "two"), ("Content-Length", "18")]
        [(got_method, path, got_headers, got_body)] = server.received
        assert (got_method, path, got_headers, got_body) == (method, "/ok", expected, sent or b""), headers


def test_threads_sending_at_once_each_get_their_own_answer(server):
    paths = ["/ok", "/missing", "/moved", "/drip"] * 3
    outcomes = [None] * len(paths)

    def send(i):
        try:
            outcomes[i] = probe.send_http("GET", base(server) + paths[i], [], None, LONG_S)[0]
        except urllib.error.HTTPError as e:
            with e:
                outcomes[i] = e.code

    threads = [threading.Thread(target=send, args=(i,)) for i in range(len(paths))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert outcomes == [200, 404, 302, 200] * 3


@pytest.mark.parametrize("path", ["/missing", "/broken", "/teapot"])
def test_error_status_raises_http_error_as_urllib_does(server, path):
    url = base(server) + path
    ours = failure(lambda: probe.send_http("GET", url, [], None, LONG_S))
    theirs = failure(lambda: by_urllib("GET", url, [], None, LONG_S))
    with ours, theirs:
        assert type(ours) is urllib.error.HTTPError
        assert str(ours) == str(theirs)  # "HTTP Error 404: Not Found"
        assert (ours.code, ours.reason, ours.filename) == (theirs.code, theirs.reason, url)
        assert isinstance(ours.headers, http.client.HTTPMessage)
        assert ours.headers.get_all("X-Note") == ["one", "two"]
        assert [n for n, _ in ours.headers.items()] == [n for n, _ in theirs.headers.items()]
        assert ours.read() == theirs.read() == b"why: " + path.encode()


def test_redirect_is_returned_not_followed(server):
    status, reason, headers, body = probe.send_http("GET", base(server) + "/moved", [], None, LONG_S)
    assert (status, reason, body) == (302, "Found", b"why: /moved")
    assert ("Location", "/ok") in headers
    assert [path for _, path, _, _ in server.received] == ["/moved"]


def test_slow_answer_times_out_like_urllib(server):
    started = time.monotonic()
    ours = failure(lambda: probe.send_http("GET", base(server) + "/slow", [], None, 0.4))
    waited = time.monotonic() - started
    theirs = failure(lambda: by_urllib("GET", base(server) + "/slow", [], None, 0.4))
    assert (type(ours), str(ours)) == (type(theirs), str(theirs)) == (TimeoutError, "timed out")
    # The upper bound only tells the time-out given from the default one; a
    # loaded machine may be slow to wake the waiting thread.
    assert 0.35 <= waited < DEFAULT_TIMEOUT_S


def test_other_threads_run_while_a_request_waits(server):
    # The answer waits for a thread that counts once the request has arrived:
    # a wait that held the GIL would leave the count, and so the answer, to
    # the time-out.
    ticks = 0

    def count():
        nonlocal ticks
        server.arrived.wait()
        while ticks < 10_000:
            ticks += 1
        server.gate.set()

    threading.Thread(target=count, daemon=True).start()
    assert probe.send_http("GET", base(server) + "/gated", [], None, LONG_S)[3] == b"let through"


def test_time_out_bounds_each_wait_not_the_whole_answer(server):
    # The whole answer takes longer than the time-out by its gaps alone; each
    # gap leaves the time-out seconds to spare.
    time_out, gap = 3, 0.05
    server.drip = (b"d" * (int(time_out / gap) + 10), gap)
    status, _, _, body = probe.send_http("GET", base(server) + "/drip", [], None, time_out)
    assert (status, body) == (200, server.drip[0])


@pytest.mark.parametrize("signum, raised", SIGNALS)
@pytest.mark.parametrize("backend_kind", BACKENDS)
def test_a_signal_handler_that_raises_ends_a_request_waiting_on_the_main_thread(tmp_path, backend_kind, signum,
                                                                                raised):
    script = f"""
import _qv_probe as probe
print(outcome(lambda: probe.send_http("GET", BASE + "/ok", [], None, {REQUEST_TIMEOUT_S})))
"""
    with WaitingBackend(backend_kind) as backend:
        assert interrupt(script, backend, signum, tmp_path) == raised + "\n"


def test_a_handler_that_returns_runs_while_the_request_waits_and_the_request_goes_on(tmp_path):
    script = f"""
import _qv_probe as probe
signal.signal(signal.SIGUSR1, lambda signum, frame: print("handled", flush=True))
print(probe.send_http("GET", BASE + "/ok", [], None, {REQUEST_TIMEOUT_S})[::3])
"""
    with WaitingBackend("silent") as backend, start_child(script, backend, tmp_path) as child:
        wait_for_request(child, backend)
        child.send_signal(signal.SIGUSR1)
        # The answer is held until the handler has said it ran.
        assert read_line(child) == "handled\n"
        backend.release.set()
        assert finish(child)[:2] == (0, "(200, b'late')\n")


@pytest.fixture
def closed_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        yield sock.getsockname()[1]


@pytest.fixture
def full_port():
    """A port whose backlog is full: a connection to it is never made."""
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        sock.listen(0)
        port = sock.getsockname()[1]
        fillers = [socket.socket() for _ in range(3)]
        for filler in fillers:
            filler.setblocking(False)
            filler.connect_ex(("127.0.0.1", port))
        # The one connection made fills the backlog; the others are never answered.
        assert select.select([], fillers, [], LONG_S)[1], "no connection made"
        yield port
        for filler in fillers:
            filler.close()


@pytest.mark.parametrize("port, text", [
    ("closed_port", "<urlopen error [Errno 111] Connection refused>"),
    # urllib counts a connection not made in time as a failure to connect.
    ("full_port", "<urlopen error timed out>"),
])
def test_no_connection_raises_url_error_as_urllib_does(request, port, text):
    url = f"http://127.0.0.1:{request.getfixturevalue(port)}/ok"
    started = time.monotonic()
    ours = failure(lambda: probe.send_http("GET", url, [], None, 0.4))
    assert time.monotonic() - started < DEFAULT_TIMEOUT_S  # the time-out given, not the default one
    theirs = failure(lambda: by_urllib("GET", url, [], None, 0.4))
    assert type(ours) is type(theirs) is urllib.error.URLError
    assert str(ours) == str(theirs) == text


@pytest.mark.parametrize("url", ["ftp://127.0.0.1/x", "file:///etc/hostname", "not a url"])
def test_other_schemes_and_malformed_addresses_raise_url_error(url):
    assert type(failure(lambda: probe.send_http("GET", url, [], None, 1))) is urllib.error.URLError


def test_header_that_would_split_the_request_is_refused_unsent(server):
    ours = failure(lambda: probe.send_http(
        "GET", base(server) + "/ok", [("Authorization", "Bearer x\r\nX-Evil: 1")], None, 1))
    assert type(ours) is urllib.error.URLError
    assert server.received == []


@pytest.fixture
def self_signed_server(tmp_path):
    cert, key = tmp_path / "cert.pem", tmp_path / "key.pem"
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
         "-keyout", str(key), "-out", str(cert)],
        check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = serve(lambda sock: context.wrap_socket(sock, server_side=True))
    server.handle_error = lambda *args: None  # the refused handshake
    yield server
    stop(server)


def test_https_with_an_untrusted_certificate_is_refused(self_signed_server):
    ours = failure(lambda: probe.send_http("GET", base(self_signed_server, "https") + "/ok", [], None, 20))
    assert type(ours) is urllib.error.URLError
    assert "certificate" in str(ours.reason)
    assert self_signed_server.received == []


class Oversized(QuietHandler):
    """Answers whose bodies run past the bound the tests give: one streamed
    without a length until the client hangs up (capped, so that a client that
    reads on ends the test rather than hangs it), and one whose length is
    announced and never sent. The stream's end says whether the client hung
    up before it."""

    def do_GET(self):
        self.send_response(200)
        if self.path == "/stream":
            self.send_header("Connection", "close")
            self.end_headers()
            piece = b"x" * 65536
            try:
                for _ in range(1024):  # 64 MB at most, far past what the sockets buffer
                    self.wfile.write(piece)
            except OSError:
                self.server.hung_up = True  # the client hung up: the test's point
            finally:
                self.server.stream_ended.set()
        else:
            self.send_header("Content-Length", str(10**12))
            self.end_headers()
            self.server.release.wait()
        self.close_connection = True


@pytest.fixture
def oversized():
    server, address = serve_backend(Oversized)
    server.address = address
    server.release = threading.Event()
    server.stream_ended = threading.Event()
    server.hung_up = False
    yield server
    server.release.set()
    server.shutdown()
    server.server_close()


@pytest.mark.parametrize("path", ["/stream", "/announced"])
def test_a_body_past_the_bound_fails_while_it_is_read(oversized, path):
    started = time.monotonic()
    ours = failure(lambda: probe.send_http("GET", oversized.address + path, [], None, LONG_S,
                                           max_answer_bytes=100_000))
    assert type(ours) is urllib.error.URLError
    assert str(ours) == "<urlopen error answer larger than 100000 bytes>"
    assert time.monotonic() - started < LONG_S  # not waited out
    if path == "/stream":
        assert oversized.stream_ended.wait(LONG_S) and oversized.hung_up  # not read to its end


def test_the_bound_is_the_most_a_body_may_hold(server):
    # "/ok" answers with the 18 bytes of b'{"archetypes": []}'.
    assert probe.send_http("GET", base(server) + "/ok", [], None, LONG_S, max_answer_bytes=18)[3] == \
        b'{"archetypes": []}'
    ours = failure(lambda: probe.send_http("GET", base(server) + "/ok", [], None, LONG_S, max_answer_bytes=17))
    assert str(ours) == "<urlopen error answer larger than 17 bytes>"


@pytest.mark.parametrize("document, refused", [
    ('{"w": NaN}', "NaN"),
    ('[1, Infinity]', "Infinity"),
    ('{"a": {"b": [-Infinity]}}', "-Infinity"),
    ('{"w": 1e400}', "1e400"),
    ('[-2.5E+309]', "-2.5E+309"),
    (b'{"w": NaN}', "NaN"),
])
def test_answers_holding_a_number_json_has_not_are_malformed(document, refused):
    with pytest.raises(ValueError) as caught:
        probe.parse_json_answer(document)
    assert str(caught.value) == f"not a finite number: {refused}"


@pytest.mark.parametrize("document", [
    '{"w": 0.25, "c": 4, "big": 123456789012345678901234567890, "tiny": 1e-400, "text": "NaN"}',
    '[1.7976931348623157e308, -0.0, 5E-324]',
    '{"é": "Infinity"}'.encode("utf-8"),
    '{"é": 1.5}'.encode("utf-16"),  # bytes: json finds their encoding
])
def test_answers_with_finite_numbers_parse_as_json_loads_parses_them(document):
    assert repr(probe.parse_json_answer(document)) == repr(json.loads(document))  # repr: -0.0 and 4 stay as they are
