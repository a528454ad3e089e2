"""Past drafts and match history: the draft store's drafts, one of them as a
view with a row per pick, and the local player's past matches."""
import inspect

import pytest

from raising_stdout import SIGNAL_EXCEPTIONS, assert_leaves_with_the_signal, raise_in_the_next_print
from service import api as api_module
from service import history
from service.api import Api
from service.draft_store import DraftStore
from service.routebook import DeckState, Routebook

# Stand-in cards: (catalogue id, name).
SQUIRE, ACOLYTE, COURIER, PIKEMAN, GRIFFIN = 70001, 70003, 70005, 70007, 70009
NAMES = {SQUIRE: "Dawnrail Squire", ACOLYTE: "Lantern Acolyte", COURIER: "Skyhollow Courier",
         PIKEMAN: "Bastion Pikeman", GRIFFIN: "Gleamwing Griffin"}


class Store:
    """A draft store that logs its calls and answers from a dictionary."""

    def __init__(self, drafts=None, failing=False):
        self.drafts = drafts or {}
        self.failing = failing
        self.calls = []

    def list_drafts(self):
        self.calls.append(("list_drafts",))
        if self.failing:
            raise OSError("drafts folder gone")
        return [{"draft_token": t} for t in self.drafts]

    def load_draft(self, token):
        self.calls.append(("load_draft", token))
        if self.failing:
            raise ValueError("bad draft file")
        return self.drafts.get(token)


def layout(view):
    return [(row["pack_num"], row["pick_num"]) for row in view["picks"]]


def passed_names(row):
    return [card["name"] for card in row["passed"]]


def test_module_functions_show_their_parameters():
    assert inspect.getfullargspec(api_module._enrich_draft_payload).args == ["payload"]


def test_without_snapshots_packs_hold_fourteen_and_nothing_is_passed():
    picks = [SQUIRE] * 16
    view = api_module._enrich_draft_payload({"draft_picks_made": picks, "draft_token": "t1", "draft_set": "VLS",
                                             "started_at": "s", "updated_at": "u", "status": "done"})
    assert list(view) == ["draft_token", "draft_set", "started_at", "updated_at", "status", "picks"]
    assert [view[k] for k in list(view)[:5]] == ["t1", "VLS", "s", "u", "done"]
    assert layout(view) == [(1, n) for n in range(1, 15)] + [(2, 1), (2, 2)]
    row = view["picks"][0]
    assert list(row) == ["pack_num", "pick_num", "picked", "passed"]
    assert row["picked"] == api_module._resolve_card(SQUIRE)
    assert all(row["passed"] == [] for row in view["picks"])


def test_the_first_first_pick_with_cards_sets_the_pack_size():
    history_ = [
        {"pack_num": 1, "pick_num": 1, "cards_seen": []},  # no cards: passed over
        {"pack_num": 1, "pick_num": 2, "cards_seen": [ACOLYTE] * 20},
        {"pack_num": 1, "pick_num": 1, "cards_seen": [SQUIRE] * 15},
        {"pack_num": 2, "pick_num": 1, "cards_seen": [SQUIRE] * 13},  # later first picks do not count
    ]
    view = api_module._enrich_draft_payload({"draft_picks_made": [COURIER] * 31, "draft_pack_history": history_})
    assert layout(view)[14:17] == [(1, 15), (2, 1), (2, 2)]
    assert layout(view)[-1] == (3, 1)


def test_passed_cards_leave_out_every_copy_of_the_pick_and_follow_the_snapshot():
    history_ = [
        {"pack_num": 1, "pick_num": 1, "cards_seen": [ACOLYTE, SQUIRE, COURIER, SQUIRE, PIKEMAN]},
        {"pack_num": 1, "pick_num": 2, "cards_seen": [GRIFFIN]},  # replaced by the later snapshot
        {"pack_num": 1, "pick_num": 2, "cards_seen": [PIKEMAN, COURIER, ACOLYTE]},
        # pick 3 has no snapshot
        {"pack_num": 1, "pick_num": 4, "cards_seen": [PIKEMAN, str(GRIFFIN), GRIFFIN]},
    ]
    view = api_module._enrich_draft_payload({
        "draft_picks_made": [SQUIRE, COURIER, ACOLYTE, GRIFFIN], "draft_pack_history": history_})
    rows = view["picks"]
    assert [row["picked"]["name"] for row in rows] == [NAMES[SQUIRE], NAMES[COURIER], NAMES[ACOLYTE], NAMES[GRIFFIN]]
    assert passed_names(rows[0]) == [NAMES[ACOLYTE], NAMES[COURIER], NAMES[PIKEMAN]]
    assert passed_names(rows[1]) == [NAMES[PIKEMAN], NAMES[ACOLYTE]]
    assert rows[2]["passed"] == []
    # ids are compared as stored: the text copy is another entry
    assert passed_names(rows[3]) == [NAMES[PIKEMAN], NAMES[GRIFFIN]]
    assert rows[3]["passed"][1]["cat_id"] == GRIFFIN
    assert layout(view) == [(1, 1), (1, 2), (1, 3), (1, 4)]  # four cards seen do not make the pack size


@pytest.mark.parametrize("record, header", [
    ({}, ["", "", "", "", ""]),
    ({"draft_token": "t", "status": None, "draft_picks_made": None, "draft_pack_history": None},
     ["t", "", "", "", None]),
    ({"draft_token": "t", "draft_set": "VLS", "started_at": "a", "updated_at": "b", "draft_picks_made": []},
     ["t", "VLS", "a", "b", ""]),
])
def test_a_draft_without_picks_gives_its_header_and_no_rows(record, header):
    view = api_module._enrich_draft_payload(record)
    assert list(view.values())[:5] == header
    assert view["picks"] == []


def test_an_unknown_picked_card_shows_its_fallback_and_a_bad_id_fails():
    view = api_module._enrich_draft_payload({"draft_picks_made": [99999]})
    assert view["picks"][0]["picked"]["name"] == "#99999"
    with pytest.raises(ValueError):
        api_module._enrich_draft_payload({"draft_picks_made": ["not an id"]})


def test_without_a_draft_store_there_are_no_past_drafts(capsys):
    bridge = Api()
    assert bridge.list_past_drafts() == []
    assert bridge.get_past_draft("abc") is None
    assert capsys.readouterr().out == ""


def test_the_store_list_passes_through_and_a_failure_gives_an_empty_list(capsys):
    store = Store({"a": {}, "b": {}})
    assert Api(draft_store=store).list_past_drafts() == [{"draft_token": "a"}, {"draft_token": "b"}]
    assert Api(draft_store=Store(failing=True)).list_past_drafts() == []
    assert capsys.readouterr().out == "[api] list_past_drafts failed: drafts folder gone\n"


def test_a_stored_draft_comes_back_as_its_view(capsys):
    record = {"draft_token": "d-1", "draft_set": "VLS", "draft_picks_made": [SQUIRE],
              "draft_pack_history": [{"pack_num": 1, "pick_num": 1, "cards_seen": [SQUIRE, ACOLYTE]}]}
    store = Store({"d-1": record, "12345": {"draft_token": "12345"}})
    bridge = Api(draft_store=store)
    assert bridge.get_past_draft("d-1") == api_module._enrich_draft_payload(record)
    assert bridge.get_past_draft(12345)["draft_token"] == "12345"
    assert bridge.get_past_draft("missing") is None
    assert store.calls == [("load_draft", "d-1"), ("load_draft", "12345"), ("load_draft", "missing")]
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("token", ["", None, 0, False])
def test_a_false_token_asks_no_store(token):
    store = Store({"": {"draft_token": ""}})
    assert Api(draft_store=store).get_past_draft(token) is None
    assert store.calls == []


@pytest.mark.parametrize("token, handed_on", [
    ("Ab-09_zz", True),
    ("x" * 128, True),
    (True, True),  # its text, "True"
    ("x" * 129, False),
    ("../settings", False),
    ("..\\..\\settings", False),
    ("drafts/d-1", False),
    ("C:d-1", False),
    ("d-1.json", False),
    ("d 1", False),
    ("d-1\n", False),
    ("d-1\0", False),
    ("dráft", False),
    (1.5, False),
    (["d-1"], False),
])
def test_only_plain_tokens_reach_the_store(capsys, token, handed_on):
    store = Store()
    assert Api(draft_store=store).get_past_draft(token) is None
    assert store.calls == ([("load_draft", str(token))] if handed_on else [])
    assert capsys.readouterr().out == ""


def test_a_failing_load_prints_and_gives_none_but_a_bad_record_fails_the_call(capsys):
    assert Api(draft_store=Store(failing=True)).get_past_draft("d-1") is None
    assert capsys.readouterr().out == "[api] get_past_draft failed: bad draft file\n"
    broken = Store({"d-1": {"draft_picks_made": ["x"]}})
    with pytest.raises(ValueError):
        Api(draft_store=broken).get_past_draft("d-1")


def test_the_stand_in_draft_store_round_trip(tmp_path):
    store = DraftStore(str(tmp_path / "drafts"))
    store.save_draft({"draft_token": "old", "updated_at": "2026-01-01T00:00:00+00:00", "draft_picks_made": [SQUIRE]})
    store.save_draft({"draft_token": "new", "updated_at": "2026-02-01T00:00:00+00:00", "status": "done"})
    bridge = Api(draft_store=store)
    assert [h["draft_token"] for h in bridge.list_past_drafts()] == ["new", "old"]
    view = bridge.get_past_draft("old")
    assert view["picks"][0]["picked"]["name"] == NAMES[SQUIRE]
    assert bridge.get_past_draft("gone") is None


@pytest.fixture
def matches(monkeypatch):
    """history.list_matches replaced by one that logs the names it is asked for."""
    asked = []

    def list_matches(player_name):
        asked.append(player_name)
        return [{"player": player_name}]

    monkeypatch.setattr(history, "list_matches", list_matches)
    return asked


@pytest.mark.parametrize("deck_state, username, asked", [
    (DeckState(local_player="Ana"), "Bob", "Ana"),
    (DeckState(local_player=""), "  Bob \t", "Bob"),
    (DeckState(local_player=None), None, ""),
    (None, "Bob", "Bob"),
    (None, "   ", ""),
    (None, "", ""),
])
def test_match_history_asks_for_the_local_player_then_the_username(matches, deck_state, username, asked):
    config = {} if username is None else {"username": username}
    assert Api(deck_state=deck_state, config=config).get_match_history() == [{"player": asked}]
    assert matches == [asked]


def test_match_history_reads_the_deck_state_once(matches):
    class FlickeringRoutebook(Routebook):
        """The active match changes between reads, as under a live dispatcher."""
        reads = 0

        @property
        def active(self):
            self.reads += 1
            return DeckState(local_player="Ana") if self.reads == 1 else None

    routebook = FlickeringRoutebook()
    assert Api(routebook=routebook, config={"username": "Bob"}).get_match_history() == [{"player": "Ana"}]
    assert routebook.reads == 1


def test_a_registry_without_an_active_match_hides_the_fallback_deck_state(matches):
    bridge = Api(deck_state=DeckState(local_player="Ana"), routebook=Routebook(), config={"username": "Bob"})
    assert bridge.get_match_history() == [{"player": "Bob"}]


def test_a_failing_history_prints_and_gives_an_empty_list(monkeypatch, capsys):
    def list_matches(player_name):
        raise KeyError("player")

    monkeypatch.setattr(history, "list_matches", list_matches)
    assert Api(config={"username": "Bob"}).get_match_history() == []
    assert capsys.readouterr().out == "[api] get_match_history failed: 'player'\n"


def test_the_stand_in_history_lists_the_players_matches_newest_first():
    history.clear()
    try:
        for n, player in enumerate(["Ana", "Bob", "ana"]):
            history.record_match({"player": player, "n": n})
        assert Api(deck_state=DeckState(local_player="ANA ")).get_match_history() == [
            {"player": "ana", "n": 2}, {"player": "Ana", "n": 0}]
    finally:
        history.clear()


@pytest.mark.parametrize("exception", SIGNAL_EXCEPTIONS)
def test_a_signal_in_the_failures_print_leaves_the_call(monkeypatch, exception):
    raise_in_the_next_print(monkeypatch, exception)
    assert_leaves_with_the_signal(Api(draft_store=Store(failing=True)).list_past_drafts)
