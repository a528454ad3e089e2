"""The stand-in host's demo section for the archetype index."""
from service import _demo_fieldlens as demo
from service import fieldlens


def test_demo_names_the_simulated_opponents_archetype(config_dir, capsys):
    url = fieldlens.INDEX_URL
    demo.finish(object())
    lines = capsys.readouterr().out.splitlines()
    assert fieldlens.INDEX_URL == url
    requests = [line for line in lines if line.startswith("[fieldlens] backend:")]
    # Modern once (the second call is served from the cache), Legacy once.
    assert len(requests) == 2 and "/Modern " in requests[0] and "/Legacy " in requests[1]
    failure = lines.index("[fieldlens] index fetch failed for Legacy: HTTP Error 404: Not Found")
    # The demo says the failure is meant just before the fetch: only the backend's log of it comes between.
    assert lines[failure - 2].startswith("[demo:fieldlens] the stand-in backend serves no Legacy index, on purpose")
    assert lines[failure - 1] == requests[1]
    assert any(line.startswith("[fieldlens] opponent: Dimir Control (93%), confidence 0.93") for line in lines)
    assert "[fieldlens] expect from the sideboard: Plague Tide (2x in 80% of lists)" in lines
    assert (config_dir / "meta_index_modern.json").exists()
