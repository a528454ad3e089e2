"""The stand-in host's demo runs the companion end to end through its one
bridge, and the stand-in registry follows a draft the way the bridge reads it."""
from service.routebook import Routebook

TOKEN = "draft-1"


def test_the_demo_runs_the_companion_end_to_end(demo_section_lines):
    lines = demo_section_lines("demo:companion")
    for expected in ["the registry followed the draft: 42 picks of set VLS",
                     "limited games played and recorded: 1",
                     "constructed match vs Dmitri (60 cards): game 1 loss, game 2 win recorded; stored games: 3"]:
        assert expected in lines, lines
    dashboard = next(line for line in lines if line.startswith("dashboard: "))
    assert dashboard.startswith("dashboard: 3 games, 2-1,") and "Boros Blitz (Modern) 1-1" in dashboard, dashboard
    deck = lines.index(next(line for line in lines if line.startswith("suggested deck: ")))
    assert "23 spells and 17 lands" in lines[deck] and "paste-ready text of" in lines[deck], lines
    assert all(line.startswith("    1 ") for line in lines[deck + 1:deck + 5]), lines
    for road, opponent in (("limited advice: ", "opponent "),
                           ("constructed advice (window 'Magic: The Gathering Online · Modern League'): ",
                            "opponent Dimir Control (93%) in Modern")):
        advice = lines.index(next(line for line in lines if line.startswith(road)))
        assert lines[advice][len(road):].startswith(opponent), lines
        assert lines[advice + 1].startswith("  swap: out "), lines


def _pick(number, cat_id, token=TOKEN, reserved=False):
    return {"kind": "draft_pick", "data": {"DraftToken": token, "PickNumber": number,
                                           "Selections": [{"CatalogID": cat_id, "IsReservation": reserved}]}}


def test_the_registry_gives_every_match_the_draft_and_the_rest_of_the_pool():
    book = Routebook(draft_set="VLS")
    book.on_event({"kind": "draft_picks_only", "token": TOKEN, "picks": [11, 12, 11]})
    book.on_event(_pick(3, 13))
    book.on_event(_pick(4, 99, reserved=True))  # a reservation is no pick
    book.on_event({"kind": "deck_used", "username": "Alice", "game_id": 1,
                   "deck": [{"CatalogID": 11, "Name": "A", "Count": 1}]})
    book.on_event({"kind": "match_change", "match_uuid": "m1"})
    state = book.active
    seen = state.draft_picks_made
    book.on_event(_pick(5, 11))
    assert seen == [11, 12, 11, 13], "a reader's copy changed under it"
    assert (state.draft_picks_made, state.draft_set) == ([11, 12, 11, 13, 11], "VLS")
    assert [(row["cat_id"], row["count"]) for row in state.side] == [(12, 1), (11, 1), (13, 1)]
    book.on_event({"kind": "start", "match_uuid": "m1", "players": ["Alice", "Bob"]})
    book.on_event({"kind": "play", "match_uuid": "m1", "player": "Bob", "card": "Quiet Refusal"})
    book.on_event({"kind": "play", "match_uuid": "m1", "player": "Alice", "card": "A"})
    assert state.opp_played_cards == [{"name": "Quiet Refusal"}]
    book.on_event(_pick(1, 20, token="draft-2"))  # the next draft starts afresh
    assert state.draft_picks_made == [20]
    assert [(row["cat_id"], row["count"]) for row in state.side] == [(12, 1), (11, 1), (13, 1)], "the match's sideboard changed"
