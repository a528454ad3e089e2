"""Stand-in for the host application: builds the shared event queue and the
services, wires them, starts their threads and prints what the pages would
see. With --demo it also runs a simulated game client in a temporary
directory for a few seconds and then stops by itself.

    python3 -m service.main --demo

Each subsystem's share of the demo lives in service/_demo_<name>.py, which may
define any of:
    attach(host)            build and start the subsystem's services
    simulate(host, seconds) play the simulated game client (one section only)
    on_event(host, event)   see every event the dispatcher takes off the queue
    finish(host)            print what the pages would show at the end
    show(host, play, linger) with --window: open the overlay window (with
                            window_exit.start), run play() (simulate and
                            finish) behind it, close it `linger` seconds
                            later; False when there is no display (one
                            section only)
Further sections of a module, service/_demo_<name>_<topic>.py, take the same
hooks and run after every module's own section.
"""
import argparse
import importlib
import pkgutil
import queue
import sys
import tempfile
import threading
import time

import service
from service import paths, window_exit
from service._extension_modules import EXTENSION_MODULES


def say(*parts):
    # One write per line, so lines from other threads never land inside it.
    print(" ".join(["[host]", *map(str, parts)]), flush=True)


class DemoHost:
    """The host's wiring, over a temporary game-client and config directory.
    Sections keep what they share as attributes of the host."""

    def __init__(self, root):
        self.root = root
        paths.point_at(game_root=f"{root}/mtgo", config_dir=f"{root}/config")
        self.events = queue.Queue()
        self.stop = threading.Event()
        self.received = []
        self.sections = []
        for name in EXTENSION_MODULES:  # a module without a demo section is passed over
            try:
                self.sections.append(importlib.import_module(f"service._demo_{name}"))
            except ModuleNotFoundError as e:
                if e.name != f"service._demo_{name}":
                    raise
        # A module's further sections, _demo_<module>_<topic>.py, come after every
        # module's own: they use what all of those attached and recorded.
        topics = tuple(f"_demo_{name}_" for name in EXTENSION_MODULES)
        for found in sorted(m.name for m in pkgutil.iter_modules(service.__path__) if m.name.startswith(topics)):
            self.sections.append(importlib.import_module(f"service.{found}"))

    def _each(self, hook, *args):
        for section in self.sections:
            fn = getattr(section, hook, None)
            if fn is not None:
                fn(self, *args)

    def start(self):
        say("game client directory:", paths.game_log_dir())
        say("user config directory:", paths._user_config_dir())
        self._each("attach")
        threading.Thread(target=self._dispatch, name="dispatcher", daemon=True).start()

    def _dispatch(self):
        while not self.stop.is_set():
            try:
                event = self.events.get(timeout=0.1)
            except queue.Empty:
                continue
            self.received.append(event)
            try:
                self._each("on_event", event)
            except Exception as e:  # the host's dispatcher survives a bad event
                say("dispatch failed:", repr(e))

    def simulate(self, seconds):
        players = [s for s in self.sections if hasattr(s, "simulate")]
        if players:
            players[0].simulate(self, seconds)
        else:
            time.sleep(seconds)

    def finish(self):
        deadline = time.monotonic() + 3
        while not self.events.empty() and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.3)
        self.stop.set()
        self._each("finish")
        say(f"demo finished: {len(self.received)} events received")


def main(argv=None):
    parser = argparse.ArgumentParser(prog="service.main", description=__doc__.splitlines()[0])
    parser.add_argument("--demo", action="store_true", help="run a simulated game client")
    parser.add_argument("--seconds", type=float, default=4.0, help="length of the simulation")
    parser.add_argument("--window", action="store_true", help="open the overlay window (needs a display)")
    parser.add_argument("--linger", type=float, default=10.0, help="seconds the window stays open after the demo")
    args = parser.parse_args(argv)
    if not args.demo:
        parser.print_help()
        return 0
    with tempfile.TemporaryDirectory(prefix="quorvane-demo-") as root:
        host = DemoHost(root)
        host.start()

        def play():
            host.simulate(args.seconds)
            host.finish()

        shown = False
        if args.window:
            viewer = next((s for s in host.sections if hasattr(s, "show")), None)
            shown = viewer is not None and viewer.show(host, play, args.linger)
        if not shown:
            play()
    return 0


if __name__ == "__main__":
    # With the overlay window open, pywebview leaves threads the exit would wait for.
    with window_exit.after_windows():
        sys.exit(main())
