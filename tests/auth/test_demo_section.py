"""The stand-in host's demo section signs in against its local backend."""
import json
import webbrowser

from service import _demo_auth as demo
from service import auth


class Host:
    pass


def test_demo_signs_in_after_two_polls(monkeypatch, capsys):
    monkeypatch.setattr(webbrowser, "open", webbrowser.open)  # the section replaces it
    monkeypatch.setattr(auth, "AUTH_API_BASE", auth.AUTH_API_BASE)
    host = Host()
    demo.attach(host)
    demo.finish(host)
    lines = capsys.readouterr().out.splitlines()
    events = [json.loads(line.split(" ", 4)[4]) for line in lines if line.startswith("[host] auth event:")]
    assert [e.get("state", e.get("signed_in")) for e in events] == ["pending", "approved", True]
    assert "[host] browser hand-off: https://quorvane.example/activate" in lines
    assert host.auth_settings["auth_token"] == "demo-token"
    assert demo._Backend.polls == 2
