"""Demo section of telemetry: the stand-in host opts in, records a few events
and a crash against a fake intake on 127.0.0.1 and starts the flush thread;
at the end it stops the collector and prints what the intake received."""
import hashlib
import hmac
import json
import threading
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def _say(*parts):
    print("[telemetry-demo]", *parts, flush=True)


def _intake(secret, received):
    class Handler(BaseHTTPRequestHandler):
        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            stamp = self.headers.get("X-QV-Timestamp", "")
            expected = hmac.new(secret.encode(), stamp.encode() + b"\n" + body, hashlib.sha256).hexdigest()
            received.append((json.loads(body)["events"], expected == self.headers.get("X-QV-Signature")))
            self.send_response(200)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def log_message(self, *args):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, name="demo-intake", daemon=True).start()
    return server


def attach(host):
    from service import telemetry
    host.telemetry_received = []
    host.telemetry_intake = _intake(telemetry._BUNDLED_SECRET, host.telemetry_received)
    telemetry.ENDPOINT_URL = f"http://127.0.0.1:{host.telemetry_intake.server_address[1]}/api/telemetry"
    root = getattr(host, "root", None)
    telemetry.PERSIST_PATH = f"{root}/config/telemetry_pending.json" if root else telemetry.PERSIST_PATH
    settings = {}
    host.telemetry = telemetry.TelemetryCollector(settings, lambda cfg: _say("settings saved:", sorted(cfg)))
    host.telemetry.set_enabled(True)
    for set_code, pick in [("mkm", "Lightning Bolt"), ("mkm", "Counterspell"), ("", None)]:
        host.telemetry.record("draft_pick" if pick else "app_start", set_code, {"pick": pick} if pick else {})
    try:
        {}["missing"]
    except KeyError as e:
        host.telemetry.record_crash(type(e), e, traceback.format_exc())
    _say(f"opted in as {settings['user_anon_id']}; {len(host.telemetry._buffer)} events buffered")
    host.telemetry.start()  # its first flush uploads them


def finish(host):
    host.telemetry.stop()
    for thread in threading.enumerate():
        if thread.name == "crash-report":
            thread.join(5)
    host.telemetry_intake.shutdown()
    host.telemetry_intake.server_close()
    for events, signed in host.telemetry_received:
        kinds = ", ".join(f"{e['type']}/{e['set'] or '-'}" for e in events)
        _say(f"intake received {len(events)} event(s), signature {'valid' if signed else 'INVALID'}: {kinds}")
