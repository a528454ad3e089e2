"""Stand-in for the host's archetype list: the ten two-color archetypes of a
limited format that have ratings tables of their own, spelled the way players
name them (guild order), which is not always the WUBRG order of the tables."""

ARCHETYPES = ["WU", "UB", "BR", "RG", "GW", "WB", "UR", "BG", "RW", "GU"]
