"""Stand-in for the host application: builds the shared event queue and the
services, wires them, starts their threads and prints what the pages would
see. With --demo it also runs a simulated game client in a temporary
directory for a few seconds and then stops by itself.

    python3 -m service.main --demo
"""
import argparse
import queue
import sys
import tempfile
import threading
import time

from service import paths


def say(*parts):
    print("[host]", *parts, flush=True)


class DemoHost:
    """The host's wiring, over a temporary game-client and config directory."""

    def __init__(self, root):
        self.root = root
        paths.point_at(game_root=f"{root}/mtgo", config_dir=f"{root}/config")
        self.events = queue.Queue()
        self.stop = threading.Event()
        self.received = []

    def start(self):
        say("game client directory:", paths.game_log_dir())
        say("user config directory:", paths._user_config_dir())
        threading.Thread(target=self._dispatch, name="dispatcher", daemon=True).start()

    def _dispatch(self):
        while not self.stop.is_set():
            try:
                event = self.events.get(timeout=0.1)
            except queue.Empty:
                continue
            self.received.append(event)
            self.on_event(event)

    def on_event(self, event):
        say("event", event.get("kind"), {k: v for k, v in event.items() if k != "kind"})

    def simulate(self, seconds):
        """Runs the simulated game client (nothing to simulate yet)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            time.sleep(0.1)

    def finish(self):
        time.sleep(0.5)
        self.stop.set()
        say(f"demo finished: {len(self.received)} events received")


def main(argv=None):
    parser = argparse.ArgumentParser(prog="service.main", description=__doc__.splitlines()[0])
    parser.add_argument("--demo", action="store_true", help="run a simulated game client")
    parser.add_argument("--seconds", type=float, default=4.0, help="length of the simulation")
    args = parser.parse_args(argv)
    if not args.demo:
        parser.print_help()
        return 0
    with tempfile.TemporaryDirectory(prefix="quorvane-demo-") as root:
        host = DemoHost(root)
        host.start()
        host.simulate(args.seconds)
        host.finish()
    return 0


if __name__ == "__main__":
    sys.exit(main())
