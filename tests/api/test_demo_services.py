"""The stand-in host's demo shows the bridge services: the dashboard overview
and the sideboard guide of a constructed session, and the guide's refusal for
the live draft's deck."""


def test_the_demo_shows_the_overview_and_the_guide(demo_section_lines):
    lines = demo_section_lines("demo:api-services")
    assert lines[:2] == ["the live match (the draft's deck):", "guide vs Gruul Stompy: unavailable, unknown_archetype"]
    assert lines[lines.index("a constructed session:") + 1].startswith("overview: ")
    for expected in ["guide vs Gruul Stompy (Izzet Prowess, Modern): in 2 Frostbind, 2 Searing Bolt; "
                     "out 2 Deepcurrent Study, 2 Wavecrest Denial",
                     "guide vs Dimir Faeries (Izzet Prowess, Modern): unavailable, no_plan",
                     "guide vs Unknown: unavailable, unknown_archetype",
                     "the match records the user's deck as Izzet Prowess (Modern)"]:
        assert expected in lines, lines
