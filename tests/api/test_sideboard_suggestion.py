"""Sideboard advice between games: the constructed road for a main deck of 55
cards or more (the format from the game client's window title, or each
cached format in turn), then the limited road with both players' color-pair
tables; each guarded step says what failed in one "[api] " line."""
import json
import os
import sys
import time

import pytest
from local_server import QuietHandler, serve

from advice_fakes import Provider, SwitchingRegistry, deck_state, table, use_provider
from service import _demo_data, _demo_fieldlens, fieldlens, paths, swapwise, win32
from service.api import Api
from service.routebook import Routebook

MAIN_40 = [{"name": "Searing Bolt", "count": 23}, {"name": "Mountain", "count": 17}]
MAIN_60 = [{"name": "Searing Bolt", "count": 43}, {"name": "Mountain", "count": 17}]
SIDE = [{"name": "Ashstorm", "count": 1}]
OPP = [{"name": "Quiet Refusal"}, {"name": "Drowned Oracle"}]
LIMITED = {"road": "limited"}
MATCH = {"name": "Dimir Control", "confidence": 0.93, "matched": [], "entry": {"name": "Dimir Control"}}


def deck(main=MAIN_40, side=SIDE, opp=OPP, ratings=None, set_code=""):
    return deck_state(main=main, side=side, opp=opp, ratings=ratings, set_code=set_code)


@pytest.fixture
def engine(monkeypatch):
    """The sideboard engine and the pair inference, recorded. The engine
    answers LIMITED on the limited road and a new dictionary naming the
    label on the constructed road; `engine.failing` names a road that raises."""
    class Engine:
        calls = []
        pairs = ("", "")
        pair_calls = []
        failing = ()

    def suggest_sideboard(main, side, opp, ratings, **keywords):
        road = "constructed" if "census_override" in keywords else "limited"
        Engine.calls.append((road, main, side, opp, ratings, keywords))
        if road in Engine.failing:
            raise RuntimeError(f"{road} engine broke")
        return LIMITED if road == "limited" else {"opp_label": keywords["opp_label"]}

    def infer_pairs(main, opp):
        Engine.pair_calls.append((main, opp))
        return Engine.pairs

    monkeypatch.setattr(swapwise, "suggest_sideboard", suggest_sideboard)
    monkeypatch.setattr(swapwise, "infer_pairs", infer_pairs)
    return Engine


@pytest.fixture
def lens(monkeypatch):
    """The archetype index, recorded: `lens.matches` maps a format to the
    match its index gives (None when absent); `lens.failing` names a step
    that raises."""
    class Lens:
        fetches = []
        identified = []
        matches = {}
        failing = ()

    def step(name, result):
        if name in Lens.failing:
            raise ValueError(f"{name} broke")
        return result

    def fetch_format_index(fmt, cache_only=False):
        Lens.fetches.append((fmt, cache_only))
        return step("fetch", {"format": fmt})

    def identify_from_observed(observed, index):
        Lens.identified.append((observed, index["format"]))
        return step("identify", Lens.matches.get(index["format"]))

    monkeypatch.setattr(fieldlens, "fetch_format_index", fetch_format_index)
    monkeypatch.setattr(fieldlens, "identify_from_observed", identify_from_observed)
    monkeypatch.setattr(fieldlens, "census_from_entry", lambda entry: step("census", {"census of": entry["name"]}))
    monkeypatch.setattr(fieldlens, "expected_sideboard", lambda entry: step("expected", [{"name": "Plague Tide"}]))
    return Lens


@pytest.fixture
def window(monkeypatch):
    """Sets what the window module answers for the game client's window."""
    return lambda answer: monkeypatch.setattr(win32, "mtgo_window", answer)


def out_lines(capsys):
    return capsys.readouterr().out.splitlines()


# ---- when there is nothing to advise on ---------------------------------------------------------

@pytest.mark.parametrize("make_api", [
    lambda: Api(),
    lambda: Api(routebook=Routebook()),
    lambda: Api(deck_state=deck(main=[])),
    lambda: Api(deck_state=deck(main=MAIN_60, side=())),
], ids=["no deck state", "no active match", "no main deck", "no sideboard"])
def test_no_advice_without_a_main_deck_and_a_sideboard(make_api, engine, lens, monkeypatch, capsys):
    handed = use_provider(monkeypatch, Provider())
    monkeypatch.setitem(sys.modules, "service.win32", None)  # asking the window would fail the test
    assert make_api().get_sideboard_suggestion() is None
    assert (engine.calls, engine.pair_calls, lens.fetches, handed) == ([], [], [], [])
    assert out_lines(capsys) == []


# ---- the size of the main deck chooses the road ---------------------------------------------------

@pytest.mark.parametrize("counts,constructed", [
    ([54], False),
    ([55], True),
    ([51, 4], True),
    ([51, "4"], True),                       # digits as text count as their number
    ([51, " 4 "], True),
    ([51, "3", None], False),                # a row without a count adds nothing
    ([55, None, "", 0], True),
    ([51, 3.99], False),                     # the whole part only
    ([51, 4.5], True),
    ([60, -6], False),
    ([10**30], True),                        # sums beyond any machine integer
    ([10**30, -10**30, 54], False),
], ids=str)
def test_the_main_deck_count_decides_whether_the_constructed_road_is_tried(counts, constructed, engine):
    main = [{"name": f"card {i}"} if count is None else {"name": f"card {i}", "count": count}
            for i, count in enumerate(counts)]
    api = Api(deck_state=deck(main=main))
    tried = []
    api._constructed_suggestion = lambda *lists: tried.append(lists)
    assert api.get_sideboard_suggestion() is LIMITED
    assert len(tried) == (1 if constructed else 0)
    if tried:
        road, main_given, side_given, opp_given = engine.calls[0][:4]
        assert tried[0] == (main_given, side_given, opp_given)  # the same lists on both roads
        assert all(given is mine for given, mine in zip(tried[0], (main_given, side_given, opp_given)))


def test_a_count_that_is_no_number_fails_the_call(engine):
    api = Api(deck_state=deck(main=[{"name": "x", "count": "four"}]))
    with pytest.raises(ValueError, match="four"):
        api.get_sideboard_suggestion()
    assert engine.calls == []


def test_constructed_advice_wins_and_none_from_it_hands_over_to_the_limited_road(engine):
    api = Api(deck_state=deck(main=MAIN_60))
    advice = {"swaps": [], "format": "Modern"}
    api._constructed_suggestion = lambda *lists: advice
    assert api.get_sideboard_suggestion() is advice
    assert engine.calls == []
    api._constructed_suggestion = lambda *lists: None
    assert api.get_sideboard_suggestion() is LIMITED


# ---- the constructed road -----------------------------------------------------------------------

@pytest.mark.parametrize("title,fmt", [
    ("Magic: The Gathering Online - Modern League", "Modern"),
    ("MTGO · PIONEER CHALLENGE", "Pioneer"),
    ("Legacy or Modern? Modern.", "Modern"),  # the first of the known formats, not of the title
    ("vintagecube", "Vintage"),
])
def test_a_format_in_the_window_title_is_the_only_index_asked_for_and_may_be_fetched(
        title, fmt, engine, lens, window):
    window((0x51, 4242, title))
    lens.matches = {fmt: MATCH, "Standard": MATCH}
    advice = Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion()
    assert lens.fetches == [(fmt, False)]
    assert advice == {"opp_label": "Dimir Control (93%)", "format": fmt}


@pytest.mark.parametrize("title,formats,fmt", [
    ("Modern \udc80 League", ("Standard", "Modern"), "Modern"),  # a lone surrogate in the title
    ("Modern League", ("Modern", 7), "Modern"),                  # a later name that is no text is never read
    ("Modern League", ("Standard", 7, "Modern"), None),          # ...but one before the match fails the step
], ids=repr)
def test_the_title_is_matched_against_the_known_formats_as_python_compares_texts(
        title, formats, fmt, engine, lens, window, monkeypatch):
    window((0x51, 4242, title))
    monkeypatch.setattr(fieldlens, "KNOWN_FORMATS", formats)
    lens.matches = {"Modern": MATCH}
    assert Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion()["format"] == "Modern"
    if fmt:
        assert lens.fetches == [(fmt, False)]
    else:  # no format on screen: the cached indexes are walked
        assert lens.fetches == [(name, True) for name in formats]


class LowerRaises(str):
    """A known format's name whose lower() meets a signal."""

    def lower(self):
        raise KeyboardInterrupt


def test_a_signal_while_the_known_formats_are_read_leaves_whatever_the_title_names(engine, lens, window,
                                                                                   monkeypatch):
    window((0x51, 4242, "Modern League"))
    monkeypatch.setattr(fieldlens, "KNOWN_FORMATS", ("Modern", LowerRaises("Legacy")))
    lens.matches = {"Modern": MATCH}
    with pytest.raises(KeyboardInterrupt):
        Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion()


@pytest.mark.parametrize("answer", [
    None,                                   # no window
    (0x51, 4242, None),                     # a window without a title
    (0x51, 4242, "Magic: The Gathering Online"),
    (0x51, "Modern"),                       # not three values
    (0x51, 4242, "Modern", "extra"),
    (0x51, 4242, b"Modern"),                # a title that is no text
], ids=repr)
def test_without_a_title_format_each_cached_index_is_tried_in_order(answer, engine, lens, window, capsys):
    window(answer)
    lens.matches = {"Modern": MATCH, "Legacy": MATCH}
    advice = Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion()
    assert lens.fetches == [("Standard", True), ("Pioneer", True), ("Modern", True)]
    assert advice["format"] == "Modern"
    assert out_lines(capsys) == []


@pytest.mark.parametrize("break_window", [
    lambda monkeypatch: monkeypatch.setitem(sys.modules, "service.win32", None),
    lambda monkeypatch: monkeypatch.setattr(win32, "find_mtgo_window", lambda: 1 / 0),
], ids=["module cannot be loaded", "call fails"])
def test_a_window_module_that_fails_is_passed_over_silently(break_window, engine, lens, monkeypatch, capsys):
    break_window(monkeypatch)
    lens.matches = {"Pauper": MATCH}
    assert Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion()["format"] == "Pauper"
    assert len(lens.fetches) == 6 and out_lines(capsys) == []


def test_nothing_recognised_leaves_the_advice_to_the_limited_road(engine, lens, window, capsys):
    lens.matches = {}
    assert Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion() is LIMITED
    assert [fmt for fmt, _ in lens.fetches] == list(fieldlens.KNOWN_FORMATS)
    window((1, 2, "Modern League"))
    lens.fetches.clear()
    lens.matches = {"Legacy": MATCH}  # another format would know them: it is not asked
    assert Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion() is LIMITED
    assert lens.fetches == [("Modern", False)]
    assert out_lines(capsys) == []


def test_the_engine_gets_the_lists_the_census_label_and_expected_sideboard_without_ratings(engine, lens):
    lens.matches = {"Standard": MATCH}
    api = Api(deck_state=deck(main=MAIN_60, ratings={"cards": {"x": {}}}, set_code="VLS"))
    api.get_sideboard_suggestion()
    (road, main, side, opp, ratings, keywords), = engine.calls
    assert (road, main, side, opp, ratings) == ("constructed", MAIN_60, SIDE, OPP, None)
    assert type(main) is list and main is not MAIN_60  # the bridge's own copies
    assert keywords == {"census_override": {"census of": "Dimir Control"}, "opp_label": "Dimir Control (93%)",
                        "expect_side": [{"name": "Plague Tide"}]}
    assert lens.identified == [(opp, "Standard")]


@pytest.mark.parametrize("name,confidence,label", [
    ("Dimir Control", 0.57, "Dimir Control (57%)"),  # rounded, not cut to 56
    ("Dimir Control", 0.58, "Dimir Control (58%)"),
    ("Dimir Control", 0.93, "Dimir Control (93%)"),
    ("Dimir Control", 0.999, "Dimir Control (100%)"),
    ("Dimir Control", 1.0, "Dimir Control (100%)"),
    ("Dimir Control", 1, "Dimir Control (100%)"),
    ("Dimir Control", 0.125, "Dimir Control (12%)"),  # half to even, as round() does
    ("?", 0.4, "? (40%)"),
])
def test_the_opponent_label_shows_the_confidence_in_whole_per_cent(name, confidence, label, engine, lens):
    lens.matches = {"Standard": {**MATCH, "name": name, "confidence": confidence}}
    assert Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion() == {"opp_label": label,
                                                                             "format": "Standard"}


@pytest.mark.parametrize("failing,match,text", [
    ("fetch", MATCH, "fetch broke"),
    ("identify", MATCH, "identify broke"),
    ("census", MATCH, "census broke"),
    ("expected", MATCH, "expected broke"),
    ("constructed engine", MATCH, "constructed engine broke"),
    ("", {"name": "Dimir Control", "confidence": 0.9}, "'entry'"),
    ("", {**MATCH, "confidence": float("nan")}, "cannot convert float NaN to integer"),
    ("", {**MATCH, "confidence": "0.9"}, "an archetype's confidence must be a number, not str"),
])
def test_a_failing_constructed_step_prints_its_line_and_the_limited_road_answers(
        failing, match, text, engine, lens, capsys):
    lens.failing = {failing}
    engine.failing = {failing.split(" ")[0]}
    lens.matches = {"Standard": match}
    assert Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion() is LIMITED
    assert out_lines(capsys) == ["[api] constructed advisor failed: " + text]


def test_an_index_module_that_cannot_be_loaded_is_a_constructed_failure(engine, monkeypatch, capsys):
    monkeypatch.setitem(sys.modules, "service.fieldlens", None)
    assert Api(deck_state=deck(main=MAIN_60)).get_sideboard_suggestion() is LIMITED
    assert out_lines(capsys) == ["[api] constructed advisor failed: import of service.fieldlens halted; "
                                 "None in sys.modules"]


def test_the_constructed_road_can_be_asked_on_its_own(engine, lens):
    lens.matches = {"Pioneer": MATCH}
    api = Api()
    assert api._constructed_suggestion(MAIN_60, SIDE, OPP) == {"opp_label": "Dimir Control (93%)",
                                                               "format": "Pioneer"}
    lens.matches = {}
    assert api._constructed_suggestion(MAIN_60, SIDE, OPP) is None


# ---- the limited road ---------------------------------------------------------------------------

@pytest.mark.parametrize("pairs,requests,mine,theirs", [
    (("BR", "WU"), ["BR", "WU"], "BR", "WU"),
    (("BR", "BR"), ["BR"], "BR", "BR"),
    (("", "WU"), ["WU"], None, "WU"),
    (("BR", ""), ["BR"], "BR", None),
    (("", ""), [], None, None),
    (("BR", "UG"), ["BR", "UG"], "BR", None),  # the provider has no table for the pair
])
def test_the_limited_road_asks_for_the_tables_of_both_pairs(pairs, requests, mine, theirs, engine, monkeypatch):
    provider = Provider(pairs={"BR": table("BR"), "WU": table("WU")})
    use_provider(monkeypatch, provider)
    engine.pairs = pairs
    ratings = {"cards": {"Searing Bolt": {}}}
    assert Api(deck_state=deck(ratings=ratings, set_code="VLS")).get_sideboard_suggestion() is LIMITED
    assert provider.requests == [("VLS", pair) for pair in requests]
    (_, main, side, opp, passed_ratings, keywords), = engine.calls
    assert engine.pair_calls == [(main, opp)] and engine.pair_calls[0][0] is main
    assert passed_ratings is ratings
    assert keywords == {"my_arch_ratings": mine and table(mine), "opp_arch_ratings": theirs and table(theirs)}
    if pairs[0] == pairs[1] and mine:
        assert keywords["my_arch_ratings"] is keywords["opp_arch_ratings"]


def test_without_a_draft_set_no_pairs_and_no_tables_are_asked_for(engine, monkeypatch):
    handed = use_provider(monkeypatch, Provider())
    assert Api(deck_state=deck(ratings=None, set_code="")).get_sideboard_suggestion() is LIMITED
    assert handed == [] and engine.pair_calls == []
    assert engine.calls[0][4:] == (None, {"my_arch_ratings": None, "opp_arch_ratings": None})


@pytest.mark.parametrize("failing,pairs,text,mine", [
    ({"WU"}, ("BR", "WU"), "no table for WU", "BR"),  # the table obtained first stays
    ({"BR"}, ("BR", "WU"), "no table for BR", None),
    (set(), ("BR", "WU", "UG"), "too many values to unpack (expected 2)", None),
    (set(), ("BR",), "not enough values to unpack (expected 2, got 1)", None),
    (set(), None, "cannot unpack non-iterable NoneType object", None),
])
def test_a_failing_table_step_prints_once_and_advice_comes_back(failing, pairs, text, mine, engine, monkeypatch,
                                                                  capsys):
    use_provider(monkeypatch, Provider(pairs={"BR": table("BR"), "WU": table("WU")}, failing=failing))
    engine.pairs = pairs
    assert Api(deck_state=deck(set_code="VLS")).get_sideboard_suggestion() is LIMITED
    assert out_lines(capsys) == ["[api] archetype tables unavailable for sideboard: " + text]
    assert engine.calls[0][5] == {"my_arch_ratings": mine and table(mine), "opp_arch_ratings": None}


def test_a_provider_that_cannot_be_had_leaves_both_tables_out(engine, monkeypatch, capsys):
    from service import scorewell
    monkeypatch.setattr(scorewell, "get_default_provider", lambda: {}["ratings"])
    engine.pairs = ("BR", "WU")
    assert Api(deck_state=deck(set_code="VLS")).get_sideboard_suggestion() is LIMITED
    assert out_lines(capsys) == ["[api] archetype tables unavailable for sideboard: 'ratings'"]
    assert engine.calls[0][5] == {"my_arch_ratings": None, "opp_arch_ratings": None}


def test_a_failing_engine_prints_its_line_and_gives_none(engine, capsys):
    engine.failing = {"limited"}
    assert Api(deck_state=deck()).get_sideboard_suggestion() is None
    assert out_lines(capsys) == ["[api] sideboard advisor failed: limited engine broke"]


class Broken:
    """A deck state whose main deck cannot be read."""
    _announced_side = SIDE
    opp_played_cards = OPP
    draft_ratings = None
    draft_set = ""

    @property
    def cards(self):
        raise RuntimeError("deck state is being rebuilt")


@pytest.mark.parametrize("make_deck,error", [
    (Broken, RuntimeError),
    (lambda: deck(main=None), TypeError),
    (lambda: deck(main=[["Searing Bolt", 4]] * 20), AttributeError),
])
def test_reading_the_deck_state_is_not_guarded(make_deck, error, engine, capsys):
    with pytest.raises(error):
        Api(deck_state=make_deck()).get_sideboard_suggestion()
    assert engine.calls == [] and out_lines(capsys) == []


def test_an_engine_module_that_cannot_be_loaded_fails_the_call(monkeypatch):
    monkeypatch.setitem(sys.modules, "service.swapwise", None)
    with pytest.raises(ImportError):
        Api(deck_state=deck()).get_sideboard_suggestion()


def test_the_deck_state_is_read_once_per_call(engine, lens, monkeypatch):
    use_provider(monkeypatch, Provider(pairs={"BR": table("BR")}))
    engine.pairs = ("BR", "")
    lens.matches = {}
    api = Api(routebook=SwitchingRegistry(deck(main=MAIN_60, set_code="VLS")))
    assert api.get_sideboard_suggestion() is LIMITED
    assert engine.calls[0][5]["my_arch_ratings"] == table("BR")  # the set code of the same match


# ---- both roads with the real planner, index and stand-in ratings -----------------------------------

class IndexBackend:
    """The backend's archetype indexes on 127.0.0.1; `asked` lists the paths requested."""

    def __init__(self, indexes):
        self.asked = []
        backend = self

        class Handler(QuietHandler):
            def do_GET(self):
                backend.asked.append(self.path)
                body = json.dumps(indexes.get(self.path.rsplit("/", 1)[-1])).encode()
                self.answer(200 if body != b"null" else 404, body)

        self.server, self.base = serve(Handler)


@pytest.fixture
def backend(monkeypatch):
    started = []

    def start(indexes):
        started.append(IndexBackend(indexes))
        monkeypatch.setattr(fieldlens, "INDEX_URL", started[-1].base + "/api/archetype-index/{fmt}")
        return started[-1]

    yield start
    for server in started:
        server.server.shutdown()
        server.server.server_close()


def cache(fmt, index, age_s=0):
    os.makedirs(paths._user_config_dir(), exist_ok=True)
    with open(fieldlens._cache_path(fmt), "w", encoding="utf-8") as f:
        json.dump({"_fetched_at": time.time() - age_s, "index": index}, f)


def constructed_deck():
    """The demo's limited deck grown to 55 cards, against the demo's Dimir opponent."""
    extra = {"Mountain": 7, "Swamp": 8}
    main = [dict(row, count=row["count"] + extra.get(row["name"], 0)) for row in _demo_data.main_deck()]
    return deck(main=main, side=_demo_data.sideboard(), opp=_demo_fieldlens.OPPONENT_CASTS)


def test_cached_indexes_recognise_the_opponent_in_format_order_without_a_download(backend):
    server = backend({})
    other = {"format": "Pioneer", "archetypes": [_demo_fieldlens.INDEX["archetypes"][0]]}
    cache("Pioneer", other)                                  # cached, but knows no such deck
    cache("Legacy", _demo_fieldlens.INDEX, age_s=30 * 86400)  # outdated still counts
    cache("Pauper", _demo_fieldlens.INDEX)
    advice = Api(deck_state=constructed_deck()).get_sideboard_suggestion()
    assert server.asked == []
    assert advice["format"] == "Legacy"
    assert advice["opp_label"] == "Dimir Control (93%)"
    assert [card["name"] for card in advice["expect_side"]] == ["Plague Tide", "Withering Gloom", "Tidal Rebuke"]
    assert advice["opponent_summary"]["from_meta_list"] is True


def test_the_title_format_is_fetched_when_not_cached_and_only_it_counts(backend, window):
    window((0x51, 4242, "Magic Online - Modern Showcase Challenge"))
    server = backend({"Modern": _demo_fieldlens.INDEX})
    cache("Legacy", _demo_fieldlens.INDEX)
    advice = Api(deck_state=constructed_deck()).get_sideboard_suggestion()
    assert server.asked == ["/api/archetype-index/Modern"]
    assert (advice["format"], advice["opp_label"]) == ("Modern", "Dimir Control (93%)")

    window((0x51, 4242, "Magic Online - Pioneer League"))  # not served: the limited road answers
    advice = Api(deck_state=constructed_deck()).get_sideboard_suggestion()
    assert server.asked[-1] == "/api/archetype-index/Pioneer"
    assert "format" not in advice and advice["opp_label"] == ""


def test_limited_advice_from_the_demo_draft_with_the_stand_in_tables(capsys):
    state = deck(main=_demo_data.main_deck(), side=_demo_data.sideboard(), opp=_demo_data.opponent_plays(),
                 ratings=_demo_data.ratings(), set_code="VLS")
    advice = Api(deck_state=state).get_sideboard_suggestion()
    assert "format" not in advice
    assert advice["opponent_summary"]["top_colors"] == "WU"
    assert advice["expect"], "the opponent's pair table names the threats to expect"
    assert [line for line in out_lines(capsys) if line.startswith("[api]")] == []
