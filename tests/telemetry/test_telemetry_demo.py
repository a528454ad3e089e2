"""The stand-in host's demo section for telemetry."""
from service import _demo_telemetry as demo


class Host:
    def __init__(self, root):
        self.root = str(root)


def test_the_intake_receives_the_events_and_the_crash_signed(tmp_path, capsys):
    (tmp_path / "config").mkdir()
    host = Host(tmp_path)
    demo.attach(host)
    demo.finish(host)
    out = capsys.readouterr().out
    assert "signature valid: crash/APP" in out
    assert "signature valid: draft_pick/MKM, draft_pick/MKM, app_start/-" in out
    assert "INVALID" not in out
    assert not (tmp_path / "config" / "telemetry_pending.json").exists()
