"""The stand-in host's demo shows the bridge services: the dashboard overview
and the sideboard guide of a constructed session, and the guide's refusal for
the live draft's deck."""
import os
import subprocess
import sys


def test_the_demo_shows_the_overview_and_the_guide():
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    out = subprocess.run([sys.executable, "-m", "service.main", "--demo", "--seconds", "1"],
                         capture_output=True, text=True, timeout=120, env=env)
    assert out.returncode == 0, out.stdout + out.stderr
    # Another thread's print may leave part of its line in front of one of ours.
    lines = [line.split("[demo:api-services] ", 1)[1] for line in out.stdout.splitlines()
             if "[demo:api-services] " in line]
    assert lines[:2] == ["the live match (the draft's deck):", "guide vs Gruul Stompy: unavailable, unknown_archetype"]
    assert lines[lines.index("a constructed session:") + 1].startswith("overview: ")
    for expected in ["guide vs Gruul Stompy (Izzet Prowess, Modern): in 2 Frostbind, 2 Searing Bolt; "
                     "out 2 Deepcurrent Study, 2 Wavecrest Denial",
                     "guide vs Dimir Faeries (Izzet Prowess, Modern): unavailable, no_plan",
                     "guide vs Unknown: unavailable, unknown_archetype",
                     "the match records the user's deck as Izzet Prowess (Modern)"]:
        assert expected in lines, lines
