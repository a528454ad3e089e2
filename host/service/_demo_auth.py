"""The demo's share of the sign-in: the host builds the sign-in manager over
its settings, registers a listener that prints every event, and signs in with
a device code against a small local backend that approves on the second poll.
The browser hand-off is shown, not performed."""
import json
import sys
import threading
import webbrowser
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from service import auth

ADDRESS = "https://quorvane.example/activate"


def say(*parts):
    # One write per line, end included, so lines from other threads never land inside it.
    sys.stdout.write(" ".join(["[host]", *map(str, parts)]) + "\n")
    sys.stdout.flush()


class _Backend(BaseHTTPRequestHandler):
    """Device/init hands out a code; device/status says "pending" once, then approves."""
    polls = 0

    def log_message(self, *args):
        pass

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length") or 0))
        if self.path.endswith("/device/init"):
            answer = {"device_code": "demo-device", "user_code": "QV-4821", "verification_uri": ADDRESS,
                      "interval": 1, "expires_in": 120}
        elif self.path.endswith("/device/status"):
            type(self).polls += 1
            answer = ({"status": "pending"} if self.polls < 2 else
                      {"status": "approved", "token": "demo-token", "email": "player@quorvane.example"})
        else:
            answer = {}
        body = json.dumps(answer).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def attach(host):
    _Backend.polls = 0
    server = ThreadingHTTPServer(("127.0.0.1", 0), _Backend)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, args=(0.05,), daemon=True).start()
    host.auth_backend = server
    auth.AUTH_API_BASE = f"http://127.0.0.1:{server.server_address[1]}/api/auth"
    webbrowser.open = lambda url, *args, **kwargs: say("browser hand-off:", url) or True

    host.auth_settings = {}
    host.auth = auth.AuthManager(host.auth_settings, lambda cfg: say("settings saved:", sorted(cfg)))
    host.auth.add_listener(lambda event, payload: say("auth event:", event, json.dumps(payload)))
    host.auth.start()
    status = host.auth.start_device_flow("Demo PC", True)
    say(f"sign-in started: enter {status['user_code']} at {status['verification_uri']}")


def finish(host):
    poller = host.auth._flow_thread
    if poller is not None:
        poller.join(5)
    say("signed in:", json.dumps(host.auth.signed_in_status()))
    host.auth.stop()
    host.auth_backend.shutdown()
    host.auth_backend.server_close()
