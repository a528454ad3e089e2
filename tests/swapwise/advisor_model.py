"""A plain-Python model of the sideboard advisor, written rule by rule, that
the tests run beside the extension module on the same inputs: results must be
equal, key order and floats included. Card index and rules-text calls go
through the module's attributes, as the module's own do."""
from collections import Counter

from service import swapwise as sw

WUBRG = "WUBRG"


def count_of(row):
    count = row.get("count") or 0
    if isinstance(count, str):  # the deck state may carry counts as text
        count = int(count)
    return count


def resolve(card):
    cid = card.get("cat_id") or 0
    rec = sw.lookup_local(int(cid)) if cid else None
    if not rec:
        rec = sw.lookup_by_name(card.get("name") or "") or {}
    return {
        "name": rec.get("name") or card.get("name") or "",
        "cmc": int(rec.get("cmc") or 0),
        "is_creature": bool(rec.get("is_creature")),
        "is_land": bool(rec.get("is_land")),
        "colors": (rec.get("colors") or card.get("colors") or "").upper(),
    }


def roles_for(name, meta):
    entry = meta.get((name or "").lower())
    if not entry:
        return set()
    text = entry.get("text") or ""
    tl = entry.get("type_line") or ""
    kw = set(entry.get("keywords") or [])
    instant = "instant" in tl
    creature = "creature" in tl
    roles = set()
    hits = any(p in text for p in ("destroy target creature", "exile target creature", "destroy target attacking",
                                   "exile target attacking", "damage to target creature", "damage to any target",
                                   "damage divided", "fights", "fight ")) \
        or ("gets -" in text and "until end of turn" in text) \
        or ("damage equal to" in text and "target creature" in text)
    if hits and (not creature or "when" in text or instant):
        roles.add("removal_creature")
    if any(p in text for p in ("destroy target artifact", "exile target artifact", "artifact or enchantment",
                               "destroy target enchantment", "exile target enchantment",
                               "target noncreature permanent", "destroy target noncreature")):
        roles.add("removal_artifact")
    if "counter target" in text:
        roles.add("counter")
    if ("return target" in text and "to its owner's hand" in text) or \
            ("return up to" in text and "hand" in text and "graveyard" not in text):
        roles.add("bounce")
    if instant and any(p in text for p in ("gets +", "get +", "indestructible", "hexproof")):
        roles.add("trick")
    if "draw two cards" in text or "draw three cards" in text or ("draw a card" in text and not creature):
        roles.add("draw")
    if "gain" in text and " life" in text:
        roles.add("lifegain")
    if ("each creature" in text or "all creatures" in text) and \
            any(p in text for p in ("destroy", "damage", "gets -", "get -")):
        roles.add("sweeper")
    if creature and (kw & {"flying", "menace", "trample"} or "can't be blocked" in text):
        roles.add("evasive")
    if creature and kw & {"defender", "reach"}:
        roles.add("blocker")
    return roles


def census_opponent(opp_cards, ratings_cards, meta):
    unknown = creatures = noncreatures = fliers = artifacts = equipment = enchantments = removal = 0
    cmcs, bombs, colors = [], [], Counter()
    for row in opp_cards:
        c = resolve(row)
        name = c["name"]
        if not name or name.startswith("#"):
            unknown += 1
            continue
        if c["is_land"]:
            continue
        cmcs.append(c["cmc"])
        if c["is_creature"]:
            creatures += 1
        else:
            noncreatures += 1
        for ch in c["colors"]:
            if ch in "WUBRG":
                colors[ch] += 1
        m = meta.get(name.lower()) or {}
        tl = m.get("type_line") or ""
        kw = set(m.get("keywords") or [])
        text = m.get("text") or ""
        artifacts += "artifact" in tl
        equipment += "equipment" in tl
        enchantments += "enchantment" in tl
        if c["is_creature"] and ("flying" in kw or "flying" in text.split("\n")[0]):
            fliers += 1
        if "removal_creature" in roles_for(name, meta):
            removal += 1
        gih = (ratings_cards.get(name) or {}).get("gih_wr")
        if gih and float(gih) >= sw.BOMB_GIH_WR and name not in bombs:
            bombs.append(name)
    observed = creatures + noncreatures
    return {
        "cards_observed": observed, "unknown_skipped": unknown, "creatures": creatures, "fliers": fliers,
        "artifacts": artifacts, "equipment": equipment, "enchantments": enchantments, "removal_seen": removal,
        "bombs": bombs[:4],
        "avg_cmc": round(sum(cmcs) / len(cmcs), 2) if cmcs else 0,
        "creature_ratio": round(creatures / observed, 2) if observed else 0,
        "top_colors": "".join(ch for ch, _ in colors.most_common(2)),
    }


def archetype_from_census(census):
    if census["cards_observed"] == 0:
        return "unknown"
    if census["avg_cmc"] <= sw.AGGRO_AVG_CMC and census["creature_ratio"] >= sw.AGGRO_CREATURE_RATIO:
        return "aggro"
    if census["avg_cmc"] >= sw.CONTROL_AVG_CMC and census["creature_ratio"] <= sw.CONTROL_CREATURE_RATIO:
        return "control"
    return "midrange"


def matchup_score(card, archetype, census, ratings_cards, meta, base_wr=None, role=""):
    c = resolve(card)
    roles = roles_for(c["name"], meta)
    if base_wr is not None:
        score = float(base_wr)
    else:
        score = float((ratings_cards.get(c["name"]) or {}).get("gih_wr") or 0.5)
    why = []
    creatures = census["creatures"]
    targets = census["artifacts"] + census["enchantments"]
    observed = census.get("cards_observed", 0)
    solid = observed >= 9
    cmc = c["cmc"]
    if "removal_creature" in roles:
        if creatures <= 2 and solid:
            score -= 0.10
            why.append(f"dead card: only {creatures} creature(s) seen")
        elif creatures <= 2:
            score -= 0.05
            why.append(f"few targets so far ({creatures} creature(s) in {observed} cards)")
        elif archetype == "aggro" or census["creature_ratio"] >= 0.55:
            score += 0.07
            why.append(f"live removal: {creatures} creatures seen")
        if census["bombs"]:
            score += 0.03
            why.append(f"answers {census['bombs'][0]}")
    if "removal_artifact" in roles:
        if targets == 0 and solid:
            score -= 0.10
            why.append("dead card: no artifacts/enchantments seen")
        elif targets == 0:
            score -= 0.05
            why.append(f"no targets yet ({observed} cards seen)")
        else:
            score += 0.05 + min(0.02 * targets, 0.06)
            parts = []
            if census["equipment"]:
                parts.append(f"{census['equipment']} equipment")
            if census["enchantments"]:
                parts.append(f"{census['enchantments']} enchantment(s)")
            if census["artifacts"] and not parts:
                parts.append(f"{census['artifacts']} artifact(s)")
            why.append("targets seen: " + ", ".join(parts))
    if "trick" in roles and archetype == "control":
        score -= 0.05
        why.append("tricks rot vs a deck that rarely blocks")
    if "counter" in roles:
        if archetype == "control":
            score += 0.04
            why.append("counters their expensive spells")
        elif archetype == "aggro":
            score -= 0.04
            why.append("too slow vs their curve-out")
    if "sweeper" in roles and archetype == "aggro":
        score += 0.08
        why.append("sweeper vs a wide board")
    if "lifegain" in roles and archetype == "aggro":
        score += 0.03
        why.append("buys time vs aggro")
    if "draw" in roles and archetype == "control":
        score += 0.05
        why.append("card advantage wins the long game")
    if "evasive" in roles and census["fliers"] == 0 and census["cards_observed"] >= 6:
        score += 0.04
        why.append("they showed no fliers")
    if "blocker" in roles and archetype == "aggro":
        score += 0.04
        why.append("cheap blocker vs aggro")
    if archetype == "aggro":
        if cmc <= 2:
            score += 0.03
        elif cmc >= 5:
            score -= 0.04 + 0.02 * (cmc - 5)
            why.append(f"{cmc}-drop comes down too late vs aggro")
    elif archetype == "control":
        if 3 <= cmc <= 5 and c["is_creature"]:
            score += 0.05
            why.append("resilient threat vs control")
        elif cmc <= 1 and c["is_creature"] and "evasive" not in roles:
            score -= 0.03
    elif cmc >= 6:
        score -= 0.02
    if role == "beatdown":
        if cmc >= 6:
            score -= 0.03
        if "trick" in roles:
            score += 0.03
            why.append("tricks shine when you're attacking")
    elif role == "defense":
        if "removal_creature" in roles and creatures > 2:
            score += 0.03
        if "draw" in roles:
            score += 0.02
    return score, why


def canonical_pair(colors):
    top = [ch for ch, _ in colors.most_common()]
    if len(top) < 2:
        return ""
    return "".join(sorted(top[:2], key=WUBRG.index))


def infer_pairs(deck_main, opp_played_cards):
    mine, theirs = Counter(), Counter()
    for row in deck_main:
        count = count_of(row)
        if count <= 0:
            continue
        c = resolve(row)
        if c["is_land"]:
            continue
        for ch in c["colors"]:
            if ch in WUBRG:
                mine[ch] += int(count)
    for row in opp_played_cards:
        c = resolve(row)
        if c["is_land"] or not c["name"] or c["name"].startswith("#"):
            continue
        for ch in c["colors"]:
            if ch in WUBRG:
                theirs[ch] += 1
    return canonical_pair(mine), canonical_pair(theirs)


PLANS = {
    "beatdown": ("You're the beatdown — their deck is slower and richer, so long games favor them. "
                 "Deploy every turn and force blocks.",
                 "On the play, lead threats on curve; on the draw, one extra cheap interaction spell earns its slot."),
    "defense": ("You're the defense — don't race. Trade early, stabilize, and win on card quality once "
                "their hand empties.",
                "On the draw your removal gains value; on the play prioritize blockers on curve."),
    "parity": ("Speeds are even — whoever curves out cleaner wins. Mulligan hands without a play by turn 3.", ""),
}


def determine_role(deck_main, census):
    cmcs, creatures, others = [], 0, 0
    for row in deck_main:
        count = int(row.get("count") or 0)
        if count <= 0:
            continue
        c = resolve(row)
        if c["is_land"]:
            continue
        cmcs.extend([c["cmc"]] * count)
        if c["is_creature"]:
            creatures += count
        else:
            others += count
    my_avg = sum(cmcs) / len(cmcs) if cmcs else 0.0
    my_ratio = creatures / max(1, creatures + others)
    op_avg = census.get("avg_cmc") or my_avg
    op_ratio = census.get("creature_ratio", 0.5)
    if my_avg + 0.35 <= op_avg or (op_ratio <= 0.4 and my_ratio >= 0.55):
        role = "beatdown"
    elif op_avg + 0.35 <= my_avg or (op_ratio >= 0.6 and my_ratio <= 0.45):
        role = "defense"
    else:
        role = "parity"
    return {"role": role, "line": PLANS[role][0], "play_draw": PLANS[role][1]}


def expect_list(opp_arch_ratings, opp_played_cards, limit=4):
    cards = (opp_arch_ratings or {}).get("cards") or {}
    if not cards:
        return []
    seen = {resolve(r)["name"].lower() for r in opp_played_cards if resolve(r)["name"]}
    cands = [(n, r) for n, r in cards.items() if r.get("gih_wr") is not None and n.lower() not in seen]
    cands.sort(key=lambda kv: kv[1]["gih_wr"], reverse=True)
    return [{"name": n, "gih_wr": round(float(r["gih_wr"]), 3), "rarity": (r.get("rarity") or "")[:1].upper()}
            for n, r in cands[:limit]]


def reason_for_swap(out_why, in_why, in_card, archetype):
    if in_why:
        return in_why[0]
    if out_why:
        return f"out: {out_why[0]}"
    if archetype == "aggro":
        return "faster vs their curve"
    if archetype == "control":
        return "better in the long game"
    return "better matchup per WR data"


def notes(archetype, census, swap_count):
    out = []
    lines = {
        "aggro": "Opponent looks aggressive. Lean toward cheap interaction and early plays; "
                 "cut top-end cards that come down too late.",
        "control": "Opponent looks like control. Threats outvalue reactive cards that rot in hand; "
                   "lean toward stable midrange.",
        "midrange": "Opponent looks balanced. Marginal swaps only — most of the main is probably right already.",
    }
    if archetype in lines:
        out.append(lines[archetype])
    parts = []
    if census.get("equipment"):
        parts.append(f"{census['equipment']} equipment")
    if census.get("artifacts"):
        parts.append(f"{census['artifacts']} artifact(s)")
    if census.get("enchantments"):
        parts.append(f"{census['enchantments']} enchantment(s)")
    if census.get("fliers"):
        parts.append(f"{census['fliers']} flier(s)")
    if census.get("bombs"):
        parts.append("bomb: " + ", ".join(census["bombs"][:2]))
    if parts:
        out.append("They showed " + " · ".join(parts) + ".")
    if swap_count == 0:
        out.append("No swap clears the bar — the closest calls are listed so you can judge the margins yourself.")
    return out


def summarize_card(card):
    c = resolve(card)
    return {"cat_id": card.get("cat_id"), "name": c["name"], "cost": card.get("cost") or card.get("mana_cost", ""),
            "colors": c["colors"], "cmc": c["cmc"], "count": card.get("count", 1), "is_creature": c["is_creature"]}


def suggest_sideboard(deck_main, deck_side, opp_played_cards, ratings, my_arch_ratings=None,
                      opp_arch_ratings=None, census_override=None, opp_label="", expect_side=None):
    main = [r for r in deck_main if count_of(r) > 0]
    side = [r for r in deck_side if count_of(r) > 0]
    if not main:
        return None

    def early(summary, note):
        return {"opponent_archetype": "unknown", "opponent_summary": summary, "plan": None, "expect": [],
                "swaps": [], "close_calls": [], "dead_cards": [], "notes": [note]}

    if census_override is None and len(opp_played_cards) < sw.MIN_OPP_CARDS:
        return early({"cards_observed": len(opp_played_cards), "reason": "too few opponent plays to profile"},
                     f"Need at least {sw.MIN_OPP_CARDS} observed opponent plays to suggest swaps.")
    names = [r.get("name") or "" for r in main + side + list(opp_played_cards)]
    sw.prefetch_async(names)
    meta = sw.get_cached_meta(names)
    ratings_cards = (ratings or {}).get("cards") or {} if ratings else {}
    census = census_override if census_override else census_opponent(opp_played_cards, ratings_cards, meta)
    archetype = archetype_from_census(census)
    if archetype == "unknown":
        return early(census, "Couldn't profile opponent — most observed plays were tokens or cards we don't "
                             "recognize. No swap suggestion.")
    deck_colors = set()
    for r in main:
        c = resolve(r)
        if not c["is_land"]:
            deck_colors.update(ch for ch in c["colors"] if ch in "WUBRG")
    plan = determine_role(main, census)
    role = plan["role"]
    my_arch_cards = ((my_arch_ratings or {}).get("cards") or {}) if my_arch_ratings else {}
    scored = {}

    def fits(row):
        return all(ch in deck_colors for ch in resolve(row)["colors"] if ch in "WUBRG")

    def base_for(name):
        row = my_arch_cards.get(name)
        if row and row.get("gih_wr") is not None:
            return float(row["gih_wr"])
        return None

    def score_row(row):
        name = resolve(row)["name"]
        if name not in scored:
            scored[name] = matchup_score(row, archetype, census, ratings_cards, meta,
                                         base_wr=base_for(name), role=role)
        return scored[name]

    main_counter, pool, spells = Counter(), [], 0
    for r in main:
        c = resolve(r)
        if c["is_land"]:
            continue
        s, why = score_row(r)
        n = int(count_of(r))
        if n <= 0:  # a fractional count below one: no copy, so no place in the counter
            continue
        spells += n
        main_counter[c["name"]] += n
        pool.extend([(c["name"], s, why, r, "main")] * n)
    for r in side:
        c = resolve(r)
        if c["is_land"] or not fits(r):
            continue
        s, why = score_row(r)
        pool.extend([(c["name"], s, why, r, "side")] * int(count_of(r)))
    pool.sort(key=lambda e: (-e[1], 0 if e[4] == "main" else 1))
    chosen = Counter(e[0] for e in pool[:spells])
    main_row, side_row, score_of = {}, {}, {}
    for name, s, why, r, src in pool:
        (main_row if src == "main" else side_row)[name] = r
        score_of[name] = (s, why)
    incoming = chosen - main_counter
    outgoing = main_counter - chosen
    ins = [n for n, k in sorted(incoming.items(), key=lambda kv: score_of[kv[0]][0], reverse=True) for _ in range(k)]
    outs = [n for n, k in sorted(outgoing.items(), key=lambda kv: score_of[kv[0]][0]) for _ in range(k)]
    swaps, close = [], []
    for i_name, o_name in zip(ins, outs):
        (i_s, i_why), (o_s, o_why) = score_of[i_name], score_of[o_name]
        delta = i_s - o_s
        if delta <= sw.MIN_CLOSE_DELTA:
            continue
        entry = {"out": summarize_card(main_row[o_name]), "in": summarize_card(side_row[i_name]),
                 "delta": round(delta, 2), "reason": reason_for_swap(o_why, i_why, side_row[i_name], archetype)}
        if delta > sw.MIN_SCORE_DELTA and len(swaps) < sw.MAX_SWAPS:
            swaps.append(entry)
        elif len(close) < sw.MAX_CLOSE_CALLS:
            close.append(entry)
    swapped = {s["out"]["name"] for s in swaps}
    dead = []
    for name in main_counter:
        if name in swapped:
            continue
        reason = next((w for w in score_of[name][1] if w.startswith("dead card")), None)
        if reason:
            dead.append({"card": summarize_card(main_row[name]), "reason": reason})
    out_notes = notes(archetype, census, len(swaps))
    if opp_label:
        out_notes.insert(0, f"Opponent identified as {opp_label} from the cards they've cast — the profile "
                            "below is that archetype's typical list.")
    elif census.get("cards_observed", 0) < 9:
        out_notes.append(f"Profile built from only {census.get('cards_observed', 0)} observed cards — treat it "
                         "as directional, not proven.")
    label = (my_arch_ratings or {}).get("archetype") or ""
    if label and my_arch_cards:
        out_notes.append(f"Card values weighted by {label} archetype data for this set.")
    total = sum(outgoing.values())
    if total > sw.MAX_SWAPS:
        out_notes.append(f"The full reconfiguration is {total} changes — the {sw.MAX_SWAPS} biggest are shown.")
    return {"opponent_archetype": archetype, "opponent_summary": census, "plan": plan,
            "expect": expect_list(opp_arch_ratings, opp_played_cards), "swaps": swaps, "close_calls": close,
            "dead_cards": dead[:3], "notes": out_notes, "opp_label": opp_label, "expect_side": expect_side or []}
