"""Fetching a format's archetype index: the name, the one-day cache, the
download with its fall-back to an outdated copy, and what reaches the disk."""
import json
import os
import socket
import threading
import time
import urllib.error
import urllib.request

import pytest

from conftest import burn_index, write_cache
from interrupted_request import BACKENDS, REQUEST_TIMEOUT_S, SIGNALS, WaitingBackend, interrupt
from raising_stdout import SIGNAL_EXCEPTIONS, assert_leaves_with_the_signal, raise_in_the_next_print

DAY = 86400


def cache_text(config_dir, fmt_lower="modern"):
    return (config_dir / f"meta_index_{fmt_lower}.json").read_text(encoding="utf-8")


def urllib_says(url):
    """What urllib reports for a request that fails (the text a caller prints)."""
    try:
        urllib.request.urlopen(urllib.request.Request(url, headers={"User-Agent": "quorvane"}), timeout=2)
    except Exception as e:  # noqa: BLE001 - the message is what matters
        return str(e)
    raise AssertionError(f"{url} answered")


@pytest.mark.parametrize("given", ["pioneer", "PIONEER", "  Pioneer\t", "pIONEER\n"])
def test_name_is_normalised_for_the_address_and_the_file(fl, backend, config_dir, clock, given):
    index = burn_index()
    backend.serve("Pioneer", index)
    assert fl.fetch_format_index(given) == index
    assert backend.paths() == ["/api/archetype-index/Pioneer"]
    assert os.listdir(config_dir) == ["meta_index_pioneer.json"]


@pytest.mark.parametrize("given", [None, "", "   ", 0, False,
                                   # not plain letters and digits once normalised
                                   "Modern Horizons", "../../etc/passwd", "modern/../x", "Mödern", "a\\b",
                                   "Modern?x=1", "Modern%2F", "Pioneer\x00"])
@pytest.mark.parametrize("cache_only", [False, True])
def test_unusable_name_gives_none_without_file_or_network(fl, backend, config_dir, given, cache_only, capsys):
    assert fl.fetch_format_index(given, cache_only) is None
    assert backend.requests == []
    assert os.listdir(config_dir) == []
    assert capsys.readouterr().out == ""


def test_name_that_is_not_text_is_refused(fl, backend, config_dir):
    with pytest.raises(TypeError):
        fl.fetch_format_index(["Modern"])
    assert backend.requests == []


def test_download_is_cached_in_one_line(fl, backend, config_dir, clock):
    index = burn_index()
    backend.serve("Modern", index)
    assert fl.fetch_format_index("modern") == index
    assert cache_text(config_dir) == \
        '{"_fetched_at": 1750000000.25, "index": ' + json.dumps(index, ensure_ascii=False) + "}"
    assert "Ürza's Saga Control" in cache_text(config_dir)  # written as itself, not escaped
    assert os.listdir(config_dir) == ["meta_index_modern.json"]  # no temporary file left
    # The request names the client and sets no other header of the module's own.
    path, headers = backend.requests[0]
    assert headers["User-Agent"] == "quorvane"
    assert not {"Authorization", "Content-Type", "Cookie"} & set(headers)


def test_download_returns_the_value_with_its_numbers_and_key_order(fl, backend, config_dir, clock):
    body = b'{"archetypes": [{"name": "X", "signature": [{"n": "a", "w": 1}, {"n": "b", "w": 1.50}]}], "z": 1, "a": 2}'
    backend.serve("Modern", body=body)
    got = fl.fetch_format_index("Modern")
    assert json.dumps(got) == json.dumps(json.loads(body))
    assert isinstance(got["archetypes"][0]["signature"][0]["w"], int)


@pytest.mark.parametrize("age, requested", [
    (0, False),
    (DAY - 0.5, False),
    (DAY, True),          # exactly a day old is outdated
    (DAY + 1, True),
    (-1, True),           # stamped ahead of the clock: outdated
    (-10 * DAY, True),
])
def test_cache_is_fresh_for_less_than_a_day(fl, backend, config_dir, clock, age, requested):
    cached = burn_index("Cached Burn")
    write_cache(config_dir, "modern", clock.now - age, cached)
    backend.serve("Modern", burn_index("Downloaded Burn"))
    got = fl.fetch_format_index("Modern")
    assert backend.paths() == (["/api/archetype-index/Modern"] if requested else [])
    assert got["archetypes"][0]["name"] == ("Downloaded Burn" if requested else "Cached Burn")


def test_clock_is_read_at_each_call(fl, backend, config_dir, clock):
    backend.serve("Modern", burn_index())
    fl.fetch_format_index("Modern")
    clock.now += DAY - 1
    fl.fetch_format_index("Modern")
    assert len(backend.requests) == 1
    clock.now += 1
    fl.fetch_format_index("Modern")
    assert len(backend.requests) == 2
    assert json.loads(cache_text(config_dir))["_fetched_at"] == clock.now


def test_cache_without_stamp_is_outdated_but_serves_cache_only(fl, backend, config_dir, clock):
    write_cache(config_dir, "modern", None, burn_index("Unstamped"))
    assert fl.fetch_format_index("Modern", cache_only=True)["archetypes"][0]["name"] == "Unstamped"
    assert backend.requests == []
    backend.serve("Modern", burn_index("Downloaded"))
    assert fl.fetch_format_index("Modern")["archetypes"][0]["name"] == "Downloaded"


@pytest.mark.parametrize("content, cache_only_gives", [
    (None, None),                                              # no file
    ("{}", None),
    ("[]", None),
    ('[{"_fetched_at": 0, "index": {"archetypes": []}}]', None),
    ("not json at all", None),
    ('{"_fetched_at": "yesterday", "index": {"archetypes": []}}', None),
    ('{"_fetched_at": null, "index": {"archetypes": []}}', None),
    ("\ufeff{\"_fetched_at\": 0, \"index\": {\"archetypes\": []}}", None),  # a BOM is not UTF-8 JSON
    ('{"_fetched_at": 0, "index": {"archetypes": []}}', {"archetypes": []}),
    ('{"_fetched_at": 0}', None),
    ('{"_fetched_at": 0, "index": null}', None),
])
def test_cache_only_reads_whatever_cache_there_is_and_never_the_network(fl, backend, config_dir, clock, content,
                                                                        cache_only_gives, capsys):
    if content is not None:
        (config_dir / "meta_index_modern.json").write_text(content, encoding="utf-8")
    assert fl.fetch_format_index("Modern", True) == cache_only_gives
    assert fl.fetch_format_index(" modern ", cache_only=True) == cache_only_gives
    assert backend.requests == []
    assert capsys.readouterr().out == ""


def test_unreadable_cache_counts_as_none_and_is_replaced(fl, backend, config_dir, clock):
    (config_dir / "meta_index_modern.json").write_bytes(b'{"_fetched_at": \xff}')
    backend.serve("Modern", burn_index())
    assert fl.fetch_format_index("Modern") == burn_index()
    assert json.loads(cache_text(config_dir))["index"] == burn_index()


def test_fresh_cache_answers_even_a_null_index_without_a_request(fl, backend, config_dir, clock):
    write_cache(config_dir, "modern", clock.now, None)
    assert fl.fetch_format_index("Modern") is None
    assert backend.requests == []


def test_failed_download_falls_back_to_the_outdated_copy(fl, backend, config_dir, clock, capsys):
    outdated = burn_index("Last Week's Burn")
    path = write_cache(config_dir, "modern", clock.now - 3 * DAY, outdated)
    before = path.read_bytes()
    backend.serve("Modern", {"error": "down"}, status=503)
    assert fl.fetch_format_index("MODERN") == outdated
    assert capsys.readouterr().out == \
        "[fieldlens] index fetch failed for Modern: HTTP Error 503: Service Unavailable\n"
    assert path.read_bytes() == before


def test_failed_download_without_cache_gives_none(fl, backend, config_dir, clock, capsys):
    assert fl.fetch_format_index("Legacy") is None  # the made-up backend knows no Legacy
    assert capsys.readouterr().out == "[fieldlens] index fetch failed for Legacy: HTTP Error 404: Not Found\n"
    assert os.listdir(config_dir) == []


def test_unreachable_backend_is_reported_as_urllib_reports_it(fl, config_dir, clock, monkeypatch, capsys):
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]  # nothing listens here once it is closed
    monkeypatch.setattr(fl, "INDEX_URL", f"http://127.0.0.1:{port}/api/archetype-index/{{fmt}}")
    expected = urllib_says(f"http://127.0.0.1:{port}/api/archetype-index/Modern")
    assert fl.fetch_format_index("Modern") is None
    assert capsys.readouterr().out == f"[fieldlens] index fetch failed for Modern: {expected}\n"


def test_backend_that_never_answers_times_out(fl, backend, config_dir, clock, monkeypatch, capsys):
    monkeypatch.setattr(fl, "FETCH_TIMEOUT_S", 0.5)
    backend.serve("Modern", burn_index(), until=threading.Event())  # set only as the test ends
    assert fl.fetch_format_index("Modern") is None
    assert capsys.readouterr().out == "[fieldlens] index fetch failed for Modern: timed out\n"
    assert os.listdir(config_dir) == []


def test_other_threads_run_while_the_download_waits(fl, backend, config_dir, clock, monkeypatch):
    # The answer waits for a thread that ticks once the request has arrived: a
    # download that held the interpreter would leave the ticks, and so the
    # answer, to the time-out, long as it is.
    monkeypatch.setattr(fl, "FETCH_TIMEOUT_S", 60)
    ticked = threading.Event()
    backend.serve("Modern", burn_index(), until=ticked)
    ticks = []

    def ticker():
        backend.arrived.wait()
        while len(ticks) < 5:
            ticks.append(1)
            time.sleep(0.02)
        ticked.set()

    t = threading.Thread(target=ticker, daemon=True)
    t.start()
    assert fl.fetch_format_index("Modern") == burn_index()


@pytest.mark.parametrize("signum, raised", SIGNALS)
@pytest.mark.parametrize("backend_kind", BACKENDS)
def test_a_signal_during_the_download_leaves_the_call_unprinted_and_the_cache_file_untouched(
        config_dir, backend_kind, signum, raised):
    # An outdated copy, which a failed download would serve after a printed line.
    path = write_cache(config_dir, "modern", 1_000_000.0, burn_index("Last Week's Burn"))
    before = path.read_bytes(), path.stat().st_mtime_ns
    script = f"""
from service import fieldlens, paths
paths.point_at(config_dir=FOLDER)
fieldlens.INDEX_URL = BASE + "/api/archetype-index/{{fmt}}"
fieldlens.FETCH_TIMEOUT_S = {REQUEST_TIMEOUT_S}
print(outcome(lambda: fieldlens.fetch_format_index("Modern")))
"""
    with WaitingBackend(backend_kind) as backend:
        assert interrupt(script, backend, signum, config_dir) == raised + "\n"
    assert (path.read_bytes(), path.stat().st_mtime_ns) == before
    assert os.listdir(config_dir) == ["meta_index_modern.json"]


@pytest.mark.parametrize("body, message", [
    (b"null", "the answer is not an archetype index"),
    (b"[]", "the answer is not an archetype index"),
    (b'"Modern"', "the answer is not an archetype index"),
    (b'{"name": "Modern"}', "the answer is not an archetype index"),
    (b'{"archetypes": {"Burn": {}}}', "the answer is not an archetype index"),
    (b'{"archetypes": null}', "the answer is not an archetype index"),
    (b"<html>maintenance</html>", "Expecting value: line 1 column 1 (char 0)"),
    (b"", "Expecting value: line 1 column 1 (char 0)"),
])
@pytest.mark.parametrize("with_cache", [False, True])
def test_answer_that_is_not_an_index_is_a_failed_download(fl, backend, config_dir, clock, capsys, body, message,
                                                          with_cache):
    outdated = burn_index("Outdated")
    if with_cache:
        path = write_cache(config_dir, "modern", clock.now - 2 * DAY, outdated)
        before = path.read_bytes()
    backend.serve("Modern", body=body)
    assert fl.fetch_format_index("Modern") == (outdated if with_cache else None)
    assert capsys.readouterr().out == f"[fieldlens] index fetch failed for Modern: {message}\n"
    if with_cache:
        assert path.read_bytes() == before
    else:
        assert os.listdir(config_dir) == []


def test_empty_archetype_list_is_an_index(fl, backend, config_dir, clock):
    backend.serve("Modern", {"archetypes": []})
    assert fl.fetch_format_index("Modern") == {"archetypes": []}
    assert json.loads(cache_text(config_dir))["index"] == {"archetypes": []}


def test_failed_cache_write_keeps_the_last_good_copy(fl, backend, config_dir, clock, capsys):
    # The index holds a text that has no UTF-8 form (a lone surrogate), so
    # writing it fails half-way: the copy on disk must survive that.
    good = burn_index("Good Copy")
    path = write_cache(config_dir, "modern", clock.now - 2 * DAY, good)
    before = path.read_bytes()
    backend.serve("Modern", body=b'{"archetypes": [{"name": "Broken \\ud800 Name"}]}')
    got = fl.fetch_format_index("Modern")
    assert got == {"archetypes": [{"name": "Broken \ud800 Name"}]}
    assert path.read_bytes() == before
    assert sorted(os.listdir(config_dir)) == ["meta_index_modern.json"]
    assert capsys.readouterr().out == ""


def test_blocked_cache_file_is_ignored_and_the_next_call_downloads_again(fl, backend, config_dir, clock):
    good = burn_index("Good Copy")
    path = write_cache(config_dir, "modern", clock.now - 2 * DAY, good)
    before = path.read_bytes()
    (config_dir / "meta_index_modern.json.tmp").mkdir()  # the temporary file cannot be made
    backend.serve("Modern", burn_index("New"))
    assert fl.fetch_format_index("Modern")["archetypes"][0]["name"] == "New"
    assert path.read_bytes() == before
    assert fl.fetch_format_index("Modern")["archetypes"][0]["name"] == "New"
    assert len(backend.requests) == 2


def test_missing_config_directory_downloads_at_every_call(fl, backend, tmp_path, clock, monkeypatch, capsys):
    missing = tmp_path / "no" / "such" / "dir"
    monkeypatch.setattr(fl, "_user_config_dir", lambda: str(missing))
    backend.serve("Modern", burn_index())
    assert fl.fetch_format_index("Modern") == burn_index()
    assert fl.fetch_format_index("Modern") == burn_index()
    assert len(backend.requests) == 2
    assert not missing.exists()
    assert capsys.readouterr().out == ""


def test_config_directory_failure_reaches_the_caller(fl, backend, monkeypatch):
    def broken():
        raise RuntimeError("no profile")

    monkeypatch.setattr(fl, "_user_config_dir", broken)
    with pytest.raises(RuntimeError, match="no profile"):
        fl.fetch_format_index("Modern")
    assert backend.requests == []


def test_cache_path_asks_the_config_directory_each_time(fl, tmp_path, monkeypatch):
    dirs = iter([str(tmp_path / "a"), str(tmp_path / "b")])
    monkeypatch.setattr(fl, "_user_config_dir", lambda: next(dirs))
    assert fl._cache_path("Modern") == os.path.join(str(tmp_path / "a"), "meta_index_modern.json")
    assert fl._cache_path(fmt="PAUPER") == os.path.join(str(tmp_path / "b"), "meta_index_pauper.json")
    assert not (tmp_path / "a").exists()
    with pytest.raises(TypeError):
        fl._cache_path(None)


def test_address_is_read_at_each_call(fl, backend, config_dir, clock, monkeypatch):
    monkeypatch.setattr(fl, "INDEX_URL", backend.url("/v2/{fmt}/index?f={fmt}"))
    backend.answers["/v2/Vintage/index?f=Vintage"] = (200, b'{"archetypes": []}', None)
    assert fl.fetch_format_index("vintage") == {"archetypes": []}
    assert backend.paths() == ["/v2/Vintage/index?f=Vintage"]


def test_redirect_is_not_followed_and_counts_as_a_failed_download(fl, backend, config_dir, clock, capsys):
    backend.serve("Modern", body=b"", status=302)
    backend.serve("Elsewhere", burn_index())
    assert fl.fetch_format_index("Modern") is None
    assert backend.paths() == ["/api/archetype-index/Modern"]
    assert capsys.readouterr().out == "[fieldlens] index fetch failed for Modern: HTTP Error 302: Found\n"


ANSWER_BOUND = 4096


def index_text_of_size(size):
    """An index's JSON of exactly `size` bytes."""
    text = json.dumps({"archetypes": [], "pad": ""})
    return json.dumps({"archetypes": [], "pad": "x" * (size - len(text))}).encode("ascii")


@pytest.mark.parametrize("body, message", [
    (b'{"archetypes": [{"name": "Burn", "signature": [{"n": "goblin guide", "w": NaN}]}]}',
     "not a finite number: NaN"),
    (b'{"archetypes": [], "updated": Infinity}', "not a finite number: Infinity"),
    (b'{"archetypes": [{"main": [{"n": "mountain", "c": -Infinity}]}]}', "not a finite number: -Infinity"),
    (b'{"archetypes": [{"side": [{"n": "duress", "p": 1e999}]}]}', "not a finite number: 1e999"),
    pytest.param(index_text_of_size(ANSWER_BOUND + 1), f"<urlopen error answer larger than {ANSWER_BOUND} bytes>",
                 id="past the bound"),
])
def test_malformed_or_oversized_answer_keeps_the_outdated_copy(fl, backend, config_dir, clock, capsys,
                                                               monkeypatch, body, message):
    monkeypatch.setattr(fl, "_MAX_ANSWER_BYTES", ANSWER_BOUND)
    outdated = burn_index("Outdated")
    path = write_cache(config_dir, "modern", clock.now - 2 * DAY, outdated)
    before = path.read_bytes()
    backend.serve("Modern", body=body)
    assert fl.fetch_format_index("Modern") == outdated
    assert capsys.readouterr().out == f"[fieldlens] index fetch failed for Modern: {message}\n"
    assert path.read_bytes() == before


def test_answer_as_long_as_the_bound_is_an_index(fl, backend, config_dir, clock, monkeypatch):
    assert fl._MAX_ANSWER_BYTES >= 16 * 2**20  # far above a real index of about 1 MB
    monkeypatch.setattr(fl, "_MAX_ANSWER_BYTES", ANSWER_BOUND)
    body = index_text_of_size(ANSWER_BOUND)
    backend.serve("Modern", body=body)
    assert fl.fetch_format_index("Modern") == json.loads(body)
    assert json.loads(cache_text(config_dir))["index"] == json.loads(body)


def refuse_non_finite(text):
    raise ValueError(f"{text} in the file")


# A cache file as the interpreter's json.dump writes it, stamped now, with a
# number JSON cannot hold in the index or as the stamp: such a file is no cache.
non_finite_caches = pytest.mark.parametrize("number, place", [
    (number, place) for place in ["index", "stamp"] for number in [float("nan"), float("inf"), float("-inf")]
])


def write_non_finite_cache(config_dir, clock, number, place):
    index = burn_index("Cached Burn")
    if place == "index":
        index["archetypes"][0]["signature"][1]["w"] = number
    path = config_dir / "meta_index_modern.json"
    with open(path, "w", encoding="utf-8") as f:
        json.dump({"_fetched_at": number if place == "stamp" else clock.now, "index": index}, f)
    return path


@non_finite_caches
def test_cache_holding_nan_or_infinity_is_fetched_again_and_replaced(fl, backend, config_dir, clock, number,
                                                                     place):
    write_non_finite_cache(config_dir, clock, number, place)
    downloaded = burn_index("Downloaded Burn")
    backend.serve("Modern", downloaded)
    assert fl.fetch_format_index("Modern") == downloaded
    assert backend.paths() == ["/api/archetype-index/Modern"]
    text = cache_text(config_dir)
    assert text == '{"_fetched_at": 1750000000.25, "index": ' + json.dumps(downloaded, ensure_ascii=False) + "}"
    json.loads(text, parse_constant=refuse_non_finite)
    assert fl.fetch_format_index("Modern") == downloaded  # now a good cache: no second request
    assert len(backend.requests) == 1


@non_finite_caches
def test_cache_holding_nan_or_infinity_gives_no_index_without_the_backend(fl, backend, config_dir, clock, capsys,
                                                                          number, place):
    path = write_non_finite_cache(config_dir, clock, number, place)
    before = path.read_bytes()
    assert fl.fetch_format_index("Modern", cache_only=True) is None
    assert backend.requests == []
    backend.serve("Modern", {"error": "down"}, status=503)
    assert fl.fetch_format_index("Modern") is None
    assert capsys.readouterr().out == \
        "[fieldlens] index fetch failed for Modern: HTTP Error 503: Service Unavailable\n"
    assert path.read_bytes() == before


def write_cache_holding(config_dir, clock, number):
    """A fresh cache file of many archetypes, one named with a quote, "NaN"
    and "1e999", with `number` written as it stands after them all."""
    index = burn_index('"NaN" 1e999 Burn')
    index["archetypes"] *= 40
    index["updated"] = 424242.5
    path = write_cache(config_dir, "modern", clock.now, index)
    path.write_text(path.read_text(encoding="utf-8").replace("424242.5", number), encoding="utf-8")
    return path


@pytest.mark.parametrize("number", ["1E400", "-1e999", "1.0e+309", "1" + "0" * 399 + ".0", "NaN", "-Infinity"])
def test_cache_holding_a_number_written_past_a_double_is_no_cache(fl, backend, config_dir, clock, number):
    write_cache_holding(config_dir, clock, number)
    assert fl.fetch_format_index("Modern", cache_only=True) is None
    assert backend.requests == []


@pytest.mark.parametrize("number", ["1e308", "9" * 308 + ".5", "1e-999", "3" * 400])
def test_cache_holding_finite_numbers_at_the_edge_is_read(fl, backend, config_dir, clock, number):
    path = write_cache_holding(config_dir, clock, number)
    assert fl.fetch_format_index("Modern", cache_only=True) == json.loads(path.read_text(encoding="utf-8"))["index"]
    assert backend.requests == []


@pytest.mark.parametrize("exception", SIGNAL_EXCEPTIONS)
def test_a_signal_in_the_failures_print_leaves_the_call_and_the_cache_file(fl, backend, config_dir, clock,
                                                                          monkeypatch, exception):
    path = write_cache(config_dir, "modern", clock.now - 3 * DAY, burn_index("Last Week's Burn"))
    before = path.read_bytes()
    backend.serve("Modern", {"error": "down"}, status=503)
    raise_in_the_next_print(monkeypatch, exception)
    assert_leaves_with_the_signal(lambda: fl.fetch_format_index("Modern"))
    assert path.read_bytes() == before
