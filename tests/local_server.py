"""Fake backends on 127.0.0.1: an HTTP server in a daemon thread running a
handler the test writes, and the ways such a handler answers; and a backend
that answers at once from a table, for many child processes at a time."""
import selectors
import socket
import threading
import time
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class QuietHandler(BaseHTTPRequestHandler):
    """A request handler that logs nothing and answers with a whole body."""

    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json"):
        try:
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client stopped waiting (a time-out under test)


def drip_answer(handler, status, lines, interval):
    """Makes `handler` answer `status` with an empty body, sending its status
    line and then each of `lines` header lines `interval` seconds apart: every
    wait of the client stays under its time-out, while the answer as a whole
    takes as long as the test needs."""
    try:
        handler.wfile.write(f"HTTP/1.1 {status} Dripping\r\n".encode())
        for n in range(lines):
            time.sleep(interval)
            handler.wfile.write(f"X-Drip-{n}: {n}\r\n".encode())
        time.sleep(interval)
        handler.wfile.write(b"Content-Length: 0\r\n\r\n")
        handler.wfile.flush()
    except (BrokenPipeError, ConnectionResetError):
        pass  # the client stopped waiting


def serve(handler_class):
    """Serves `handler_class` on a free port of 127.0.0.1 from a daemon
    thread; returns the server and its base address, "http://127.0.0.1:<port>"."""
    server = ThreadingHTTPServer(("127.0.0.1", 0), handler_class)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, args=(0.05,), daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


class CannedBackend:
    """An HTTP backend on 127.0.0.1 that answers each request at once with
    `answer(method, path)`, a (status, JSON body) pair, then closes the
    connection. One daemon thread serves every connection, with no thread for
    each request, so that the requests of many child processes at once are
    answered as they come (a server that starts a thread for each falls far
    behind, and its children end with their requests unanswered). `base` is
    its address, "http://127.0.0.1:<port>"; `close()` stops it. A connection
    that its client drops, or a request it cannot read, is let go silently."""

    def __init__(self, answer, backlog=1024):
        self._answer = answer
        self._listener = socket.create_server(("127.0.0.1", 0), backlog=backlog)
        self._listener.setblocking(False)
        self._wake, self._waker = socket.socketpair()
        self._selector = selectors.DefaultSelector()
        self._selector.register(self._listener, selectors.EVENT_READ)
        self._selector.register(self._wake, selectors.EVENT_READ)
        self._closing = False
        self.base = f"http://127.0.0.1:{self._listener.getsockname()[1]}"
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def close(self):
        self._closing = True
        self._waker.send(b"x")
        self._thread.join()
        for key in list(self._selector.get_map().values()):
            key.fileobj.close()
        self._selector.close()
        self._waker.close()

    def _serve(self):
        while not self._closing:
            for key, _ in self._selector.select():
                if key.fileobj is self._listener:
                    self._accept()
                elif key.fileobj is not self._wake:
                    try:
                        self._step(key.fileobj, key.data)
                    except BlockingIOError:
                        pass  # nothing to read, or no room to send, after all
                    except (OSError, ValueError):  # the client went away, or sent no HTTP
                        self._drop(key.fileobj)

    def _accept(self):
        while True:
            try:
                conn, _ = self._listener.accept()
            except OSError:  # none left, or one reset before it was taken
                return
            conn.setblocking(False)
            # What has come of the request, and what is left to send of the answer.
            self._selector.register(conn, selectors.EVENT_READ, {"received": bytearray(), "left": None})

    def _step(self, conn, exchange):
        if exchange["left"] is None:
            chunk = conn.recv(65536)
            if not chunk:
                self._drop(conn)
                return
            exchange["received"] += chunk
            answer = self._answer_to(exchange["received"])
            if answer is None:
                return  # the request is not whole yet
            exchange["left"] = memoryview(answer)
            self._selector.modify(conn, selectors.EVENT_WRITE, exchange)
        exchange["left"] = exchange["left"][conn.send(exchange["left"]):]
        if not exchange["left"]:
            self._drop(conn)

    def _answer_to(self, received):
        """The whole answer to the request `received` holds, or None while
        its head or its body is still to come."""
        end = received.find(b"\r\n\r\n")
        if end < 0:
            return None
        request_line, *fields = bytes(received[:end]).decode("latin-1").split("\r\n")
        length = 0
        for field in fields:
            name, _, value = field.partition(":")
            if name.strip().lower() == "content-length":
                length = int(value)
        if len(received) < end + 4 + length:
            return None
        method, path = request_line.split(" ")[:2]
        status, body = self._answer(method, path)
        return (f"HTTP/1.1 {status} {HTTPStatus(status).phrase}\r\nContent-Type: application/json\r\n"
                f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode() + body

    def _drop(self, conn):
        self._selector.unregister(conn)
        conn.close()


# One answer that every module's request can read: a sign-in's start, an
# approved sign-in, an account, an archetype index, a player history.
ANSWER = (b'{"device_code": "d", "user_code": "U", "verification_uri": "", "interval": 1, '
          b'"status": "approved", "token": "t2", "email": "e@x", "archetypes": [], "entries": []}')
# A sign-in's start, and the answer to the other requests of a sign-in that
# stays pending.
SIGN_IN_START = b'{"device_code": "d", "user_code": "U", "verification_uri": "", "interval": 1}'
PENDING = b'{"status": "pending"}'


def child_answer(method, path):
    """The answer to a request by the first part of its path:
    - /answers: ANSWER;
    - /empty: an empty object, as an intake that takes events answers;
    - /pending: a sign-in that stays pending: SIGN_IN_START to a request to
      .../device/init, PENDING to every other one;
    - anything else (/rejects): 401, as an expired sign-in is rejected."""
    kind = path.split("/")[1]
    if kind == "answers":
        return 200, ANSWER
    if kind == "empty":
        return 200, b"{}"
    if kind == "pending":
        return 200, SIGN_IN_START if path.endswith("/device/init") else PENDING
    return 401, b'{"error": "expired"}'


def serve_child_backend():
    """The CannedBackend that child processes talk to, served from the
    calling process: requests under <base>/answers, <base>/empty and
    <base>/pending are answered as child_answer says, those under
    <base>/rejects rejected. The caller closes it."""
    return CannedBackend(child_answer)
