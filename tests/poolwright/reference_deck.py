"""A plain Python model of the deck builder, written for the tests: the same
steps in their most direct form, to compare the module against on many
generated drafts. It reads the module's constants so both use one set."""
from service import poolwright as pw


def resolve(picks, ratings_cards):
    out = []
    for p in picks:
        cid = int(p)
        rec = pw.lookup_local(cid) or {}
        if not rec.get("name") or rec.get("is_land"):
            continue
        row = ratings_cards.get(rec["name"]) or {}
        out.append({
            "cid": cid, "name": rec["name"], "info": rec,
            "wr": row.get("gih_wr") or 0, "iwd": row.get("iwd") or 0,
            "stars": row.get("stars"), "rarity": row.get("rarity"),
            "colors": (rec.get("colors") or "").upper(),
            "cmc": rec["cmc"] if "cmc" in rec else 0,
            "mana_cost": rec["mana_cost"] if "mana_cost" in rec else "",
        })
    return out


def is_creature(c):
    return bool((c.get("info") or {}).get("is_creature"))


def is_interaction(c):
    if is_creature(c):
        return False
    if int(c.get("cmc") or 0) > pw._INTERACTION_MAX_CMC:
        return False
    return (c.get("iwd") or 0) >= pw._INTERACTION_IWD_THRESH


def interaction_floor(picks, all_cards):
    notes = []
    chosen = {c["cid"] for c in picks}
    count = sum(1 for c in picks if is_interaction(c))
    if count >= pw._INTERACTION_MIN:
        return picks, notes
    spares = sorted([c for c in all_cards if c["cid"] not in chosen and is_interaction(c)],
                    key=lambda c: c["wr"], reverse=True)
    if not spares:
        notes.append(f"only {count} interaction pieces available (target {pw._INTERACTION_MIN}); "
                     "pool is too creature-heavy")
        return picks, notes
    new = list(picks)
    while count < pw._INTERACTION_MIN and spares:
        creatures = [c for c in new if is_creature(c)]
        if len(creatures) <= pw._MIN_CREATURES:
            break
        drop = min(creatures, key=lambda c: c["wr"])
        add = spares.pop(0)
        new.remove(drop)
        new.append(add)
        count += 1
        notes.append(f"swapped {drop['name']} ({drop['wr']:.2f} WR) for {add['name']} (interaction, "
                     f"{add['wr']:.2f} WR, IWD {add.get('iwd', 0):+.3f}) to hit interaction floor")
    return new, notes


def largest_remainder(weights, total, divisor):
    raw = {k: weights[k] * total / divisor for k in weights}
    floors = {k: int(v) for k, v in raw.items()}
    diff = total - sum(floors.values())
    fracts = sorted(((k, raw[k] - floors[k]) for k in weights), key=lambda kv: kv[1], reverse=True)
    for i in range(diff):
        if i < len(fracts):
            floors[fracts[i][0]] += 1
    return floors


def scale_curve(target, total):
    return largest_remainder(target, total, pw._CURVE_TOTAL)


def bucket(c):
    return min(max(int(c.get("cmc") or 0), 1), 6)


def rescored(cards, table):
    if not table:
        return cards
    arch_cards = table.get("cards") or {}
    out = []
    for c in cards:
        arch = arch_cards.get(c["name"]) or {}
        arch_wr = arch.get("gih_wr")
        arch_n = arch.get("n_games") or 0
        if arch_wr is not None and arch_n >= 50:
            out.append({**c, "wr": arch_wr, "wr_archetype": arch_wr, "wr_aggregate": c["wr"],
                        "n_games_archetype": arch_n})
        else:
            out.append({**c, "wr_archetype": None, "wr_aggregate": c["wr"], "n_games_archetype": arch_n})
    return out


def build_main(playable):
    cre = {b: [] for b in range(1, 7)}
    spe = {b: [] for b in range(1, 7)}
    for c in playable:
        (cre if is_creature(c) else spe)[bucket(c)].append(c)
    for b in range(1, 7):
        cre[b].sort(key=lambda c: c["wr"], reverse=True)
        spe[b].sort(key=lambda c: c["wr"], reverse=True)
    picks, notes = [], []
    cc = scale_curve(pw._CURVE_TARGET, pw._TARGET_CREATURES)
    sc = scale_curve(pw._CURVE_TARGET, pw.TARGET_SPELLS - pw._TARGET_CREATURES)
    for b in range(1, 7):
        cw, sw = cc[b], sc[b]
        ct, st = cre[b][:cw], spe[b][:sw]
        picks += ct + st
        cs, ss = cw - len(ct), sw - len(st)
        if cs > 0:
            extra = spe[b][sw:sw + cs]
            picks += extra
            if len(extra) < cs:
                notes.append(f"{b}-CMC bucket short by {cs - len(extra)} (no creatures or spells)")
        elif ss > 0:
            picks += cre[b][cw:cw + ss]
    chosen = {c["cid"] for c in picks}
    if len(picks) < pw.TARGET_SPELLS:
        remaining = sorted([c for c in playable if c["cid"] not in chosen], key=lambda c: c["wr"], reverse=True)
        picks += remaining[:pw.TARGET_SPELLS - len(picks)]
        chosen = {c["cid"] for c in picks}
    count = sum(1 for c in picks if is_creature(c))
    if count < pw._MIN_CREATURES:
        spare = sorted([c for b in range(1, 7) for c in cre[b] if c["cid"] not in chosen],
                       key=lambda c: c["wr"], reverse=True)
        while count < pw._MIN_CREATURES and spare:
            non = [c for c in picks if not is_creature(c)]
            if not non:
                break
            drop = min(non, key=lambda c: c["wr"])
            add = spare.pop(0)
            picks.remove(drop)
            picks.append(add)
            count += 1
            notes.append(f"swapped {drop['name']} ({drop['wr']:.2f} WR) for {add['name']} "
                         f"({add['wr']:.2f} WR) to hit creature floor")
    curve = {b: sum(1 for c in picks if bucket(c) == b) for b in range(1, 7)}
    return {"picks": picks, "curve": curve, "creature_count": count, "notes": notes}


def score(build, pool_size):
    if not build["picks"]:
        return -1
    wr_sum = sum(c["wr"] for c in build["picks"])
    cct = scale_curve(pw._CURVE_TARGET, pw._TARGET_CREATURES)
    share = (pw.TARGET_SPELLS - pw._TARGET_CREATURES) / pw.TARGET_SPELLS
    dist = sum((build["curve"].get(b, 0) - (cct[b] + pw._CURVE_TARGET[b] * share)) ** 2 for b in pw._CURVE_TARGET)
    curve_factor = max(0.7, 1.0 - dist / 25.0)
    n = build["creature_count"]
    creature_factor = 1.0 if n >= pw._MIN_CREATURES else max(0.6, n / pw._MIN_CREATURES)
    depth = min(1.0, pool_size / 25)
    return wr_sum * curve_factor * creature_factor * depth


def fits(c, combo):
    return not c["colors"] or all(ch in set(combo) for ch in c["colors"])


def best_combo(cards, arch):
    best = None
    for combo in pw._COLOR_COMBOS:
        playable = [c for c in cards if fits(c, combo)]
        if len(playable) < pw._MIN_POOL_FOR_COMBO:
            continue
        rated = rescored(playable, arch.get(combo))
        build = build_main(rated)
        s = score(build, len(rated))
        if best is None or s > best["score"]:
            best = {"score": s, "combo": combo, **build}
    return best


def canonical(combo):
    return "".join(sorted(set(combo), key="WUBRG".index))


def try_splash(combo, main, all_cards, arch):
    main_set, main_ids = set(combo), {c["cid"] for c in main}
    by_colour = {}
    for c in all_cards:
        if c["cid"] in main_ids:
            continue
        outside = set((c.get("colors") or "").upper()) - main_set
        if len(outside) != 1:
            continue
        colour = next(iter(outside))
        if (c.get("mana_cost") or "").count(colour) != 1:
            continue
        by_colour.setdefault(colour, []).append(c)
    best = None
    for colour, cands in by_colour.items():
        new_combo = canonical(combo + colour)
        rated = sorted(rescored(cands, arch.get(new_combo)), key=lambda c: c["wr"], reverse=True)
        sim, used = list(main), []
        for cand in rated[:pw.MAX_SPLASH_CARDS]:
            if any(cand["cid"] == u["cid"] for u in used):
                continue
            ordered = sorted(sim, key=lambda c: c["wr"])
            if not ordered:
                break
            worst = ordered[0]
            if (cand["wr"] or 0) - (worst["wr"] or 0) <= pw.SPLASH_COST_PER_CARD:
                break
            sim.remove(worst)
            sim.append(cand)
            used.append(cand)
        if not used:
            continue
        weakest = sorted(main, key=lambda c: c["wr"])
        gain = sum((u["wr"] or 0) - (m["wr"] or 0) for u, m in zip(used, weakest))
        net = gain - pw.SPLASH_COST_PER_CARD * len(used)
        if best is None or net > best["net_gain"]:
            best = {"combo": new_combo, "main_picks": sim, "splash_color": colour, "splash_cards": used,
                    "net_gain": net}
    return best


def mana_base(combo, main, splash=""):
    splash_set = list(dict.fromkeys(splash))
    main_only = [ch for ch in dict.fromkeys(combo) if ch not in splash_set]
    main_total = pw.LANDS_TOTAL - 2 * len(splash_set)
    pips = {ch: sum((c["mana_cost"] or "").count(ch) for c in main) for ch in main_only}
    if sum(pips.values()) == 0:
        pips = {ch: 1 for ch in main_only}
    floors = largest_remainder(pips, main_total, sum(pips.values()))
    out = {pw._COLOR_TO_BASIC[ch]: n for ch, n in floors.items() if n > 0}
    for ch in splash_set:
        out[pw._COLOR_TO_BASIC[ch]] = 2
    return out


def aggregate(picks):
    counts, last = {}, {}
    for p in picks:
        counts[p["name"]] = counts.get(p["name"], 0) + 1
        last[p["name"]] = p
    names = sorted(counts, key=lambda n: -counts[n])
    rows = []
    for n in names:
        p = last[n]
        info = p.get("info") or {}
        rows.append({"cid": p["cid"], "name": n, "count": counts[n], "wr": p["wr"], "stars": p.get("stars"),
                     "rarity": p.get("rarity"), "colors": p["colors"], "mana_cost": p["mana_cost"],
                     "cmc": p["cmc"], "is_creature": bool(info.get("is_creature")),
                     "is_land": bool(info.get("is_land"))})

    def key(r):
        if r["is_land"]:
            return (2, -r["count"], r["name"].lower())
        if r["is_creature"]:
            return (0, int(r["cmc"] or 0), -(r["wr"] or 0))
        return (1, -(r["stars"] or 0), -(r["wr"] or 0))

    return sorted(rows, key=key)


def suggest(picks, ratings, archetype_ratings=None):
    cards_map = (ratings.get("cards") if ratings else None) or {}
    cards = resolve(picks, cards_map)
    if len(cards) < 20:
        return None
    arch = archetype_ratings or {}
    best = best_combo(cards, arch)
    if best is None:
        return None
    combo, main, splash = best["combo"], best["picks"], None
    sp = try_splash(combo, main, cards, arch)
    if sp:
        combo, main = sp["combo"], sp["main_picks"]
        splash = {"color": sp["splash_color"], "cards": [{"name": c["name"], "wr": c["wr"]} for c in sp["splash_cards"]]}
    pool = [c for c in cards if fits(c, combo)]
    main, notes = interaction_floor(main, pool)
    best["notes"].extend(notes)
    lands = mana_base(combo, main, splash["color"] if splash else "")
    main_rows = aggregate(main)
    names = {r["name"] for r in main_rows}
    side_rows = aggregate([c for c in cards if c["name"] not in names])
    return {
        "colors": combo, "main": main_rows, "lands": lands, "side": side_rows,
        "main_count": sum(r["count"] for r in main_rows), "lands_count": sum(lands.values()),
        "side_count": sum(r["count"] for r in side_rows), "score": best["score"], "curve": best["curve"],
        "creature_count": sum(1 for c in main if is_creature(c)),
        "interaction_count": sum(1 for c in main if is_interaction(c)),
        "notes": best["notes"], "archetype_aware": bool(archetype_ratings), "splash": splash,
    }
