"""Fake backends on 127.0.0.1: an HTTP server in a daemon thread running a
handler the test writes, and the ways such a handler answers."""
import threading
import time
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
