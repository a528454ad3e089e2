"""The stand-in host's demo section for the game record store."""
from service import _demo_tallyhall as demo


class Host:
    def __init__(self, root):
        self.root = str(root)


def test_end_events_are_recorded_once_each(tmp_path, capsys):
    host = Host(tmp_path)
    demo.attach(host)
    events = [{"kind": "end", "result": "Alice wins the game", "match_uuid": "m1"},
              {"kind": "chat", "match_uuid": "m1"},
              {"kind": "end", "result": "Bob wins the game", "match_uuid": "m1"},
              {"kind": "end", "result": "Alice has conceded", "match_uuid": "m2"},
              {"kind": "end", "result": "still playing", "match_uuid": "m2"}]
    for event in events:
        demo.on_event(host, event)
    assert [(g["match_uuid"], g["game_index"], g["result"]) for g in host.matchup_store._games] == \
        [("m1", 1, "win"), ("m1", 2, "loss"), ("m2", 1, "loss")]
    demo.finish(host)
    out = capsys.readouterr().out
    assert "[tallyhall] overview:" in out and "made-up" not in out


def test_without_events_finish_records_made_up_games(tmp_path, capsys):
    host = Host(tmp_path)
    demo.attach(host)
    demo.finish(host)
    out = capsys.readouterr().out
    assert "made-up games" in out and "reported twice, stored 1" in out
    assert host.matchup_store.total_games() == 7
