"""The stand-in host's demo shows the bridge: the page's content printed
without a display, and the overlay window on the stand-in page with one."""
import json
import os
import sys

from child_process import on_virtual_display, run_bounded, virtual_display_env


def run_demo(display, home):
    """The demo's bridge lines, run with --window and `home` as its home
    folder; with `display` under a virtual X display, else with none."""
    env = virtual_display_env(home)
    env.pop("DISPLAY", None)
    command = [sys.executable, "-m", "service.main", "--demo", "--seconds", "1", "--window", "--linger", "0"]
    if display:
        command = on_virtual_display(command)
    out = run_bounded(command, 120, env=env)
    assert out.returncode == 0, out.stdout + out.stderr
    # Another thread's print may leave part of its line in front of one of ours.
    return [line.split("[demo:api] ", 1)[1] for line in out.stdout.splitlines() if "[demo:api] " in line]


def test_without_a_display_the_page_is_printed(tmp_path):
    lines = run_demo(display=False, home=tmp_path)
    assert any(line.startswith("no display") for line in lines), lines
    page = lines[lines.index("the overlay page would show:") + 1:]
    assert page[:2] == ["  switcher: [ ] vs Bob | [*] vs Carmen", "  deck: Alice's deck · 10 cards, opponent Carmen"]
    assert "  session: 1-0" in page  # the match Alice won, once switched to
    assert any(line.startswith("settings saved: opacity '0.85', anchor on: False, terms to accept: False")
               for line in lines), lines


def test_with_a_display_the_overlay_shows_the_live_deck(tmp_path):
    lines = run_demo(display=True, home=tmp_path)
    shown = lines[lines.index("the overlay window shows:") + 1:]
    for expected in ["  vs Bob vs Carmen", "  Alice's deck · 10 cards", "  Opponent: Bob", "  2 Searing Bolt",
                     "  Session: 1-0"]:
        assert expected in shown, shown
    assert any("('set_window_opacity', 3610, 0.85)" in line for line in lines), lines


def test_a_late_answer_never_redraws_the_overlay_with_an_older_match(tmp_path):
    harness = os.path.join(os.path.dirname(os.path.abspath(__file__)), "webview_page", "late_answer.py")
    out = run_bounded(on_virtual_display([sys.executable, harness]), 120, env=virtual_display_env(tmp_path))
    shown = [line.split(" ", 1)[1] for line in out.stdout.splitlines() if line.startswith("SHOWN ")]
    assert shown, out.stdout + out.stderr
    assert "New deck" in json.loads(shown[0]) and "Old deck" not in json.loads(shown[0])
