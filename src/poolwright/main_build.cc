#include "poolwright/main_build.h"

#include <algorithm>
#include <cmath>

#include "common/py_round.h"
#include "poolwright/wr_order.h"

namespace poolwright {

namespace {

// The rows of one bucket and kind, best first.
struct Shelf {
  Rows rows;
  long long size() const { return static_cast<long long>(rows.size()); }
  // Appends rows [from, to) of the shelf that exist; returns how many.
  long long take(Rows& picks, long long from, long long to) const {
    long long added = 0;
    for (long long i = std::max(from, 0LL); i < to && i < size(); ++i, ++added) {
      picks.push_back(rows[i]);
    }
    return added;
  }
};

}  // namespace

Build build_main_smart(const Pool& pool, const Rows& playable, const DeckRules& rules) {
  std::array<Shelf, 6> creatures, spells;
  for (const PoolRow& row : playable) {
    const CardFacts& card = pool[row.card];
    int b = bucket_of(card.cmc) - 1;
    (card.is_creature ? creatures : spells)[b].rows.push_back(row);
  }
  for (int b = 0; b < 6; ++b) {
    sort_best_first(creatures[b].rows);
    sort_best_first(spells[b].rows);
  }

  Build build;
  build.picks.reserve(rules.target_spells > 0 ? rules.target_spells : 0);
  Curve creature_curve = scale_curve(rules.curve_target, rules.target_creatures, rules.curve_total);
  Curve spell_curve = scale_curve(rules.curve_target, rules.target_spells - rules.target_creatures,
                                  rules.curve_total);
  for (int b = 1; b <= 6; ++b) {
    const Shelf& cre = creatures[b - 1];
    const Shelf& spe = spells[b - 1];
    long long cre_want = curve_count(creature_curve, b);
    long long spe_want = curve_count(spell_curve, b);
    long long cre_short = cre_want - cre.take(build.picks, 0, cre_want);
    long long spe_short = spe_want - spe.take(build.picks, 0, spe_want);
    if (cre_short > 0) {
      long long extra = spe.take(build.picks, spe_want, spe_want + cre_short);
      if (extra < cre_short) {
        build.notes.push_back(std::to_string(b) + "-CMC bucket short by " +
                              std::to_string(cre_short - extra) + " (no creatures or spells)");
      }
    } else if (spe_short > 0) {
      cre.take(build.picks, cre_want, cre_want + spe_short);
    }
  }

  // Backfill by win rate alone; a copy of a chosen card shares its id and stays out.
  long long missing = rules.target_spells - static_cast<long long>(build.picks.size());
  if (missing > 0) {
    Rows remaining;
    for (const PoolRow& row : playable) {
      if (!holds_cid(pool, build.picks, pool[row.card].cid)) remaining.push_back(row);
    }
    sort_best_first(remaining);
    for (long long i = 0; i < missing && i < static_cast<long long>(remaining.size()); ++i) {
      build.picks.push_back(remaining[i]);
    }
  }

  auto is_creature = [&](const PoolRow& r) { return pool[r.card].is_creature; };
  build.creature_count = std::count_if(build.picks.begin(), build.picks.end(), is_creature);

  if (build.creature_count < rules.min_creatures) {
    Rows spare;
    for (const Shelf& shelf : creatures) {
      for (const PoolRow& row : shelf.rows) {
        if (!holds_cid(pool, build.picks, pool[row.card].cid)) spare.push_back(row);
      }
    }
    sort_best_first(spare);
    size_t next_spare = 0;
    while (build.creature_count < rules.min_creatures && next_spare < spare.size()) {
      int drop_at = weakest_position(build.picks, [&](const PoolRow& r) { return !is_creature(r); });
      if (drop_at < 0) break;
      PoolRow drop = build.picks[drop_at];
      const PoolRow& add = spare[next_spare++];
      remove_first_equal(build.picks, drop);
      build.picks.push_back(add);
      build.creature_count += 1;
      build.notes.push_back(swap_note_opening(pool, drop, add) + qv::py_format_fixed(add.wr, 2) +
                            " WR) to hit creature floor");
    }
  }

  for (const PoolRow& row : build.picks) build.curve[bucket_of(pool[row.card].cmc) - 1] += 1;
  return build;
}

double score_build(const ScoredBuild& build, long long pool_size, const DeckRules& rules) {
  if (build.wrs.empty()) return -1.0;
  double wr_sum = 0.0;
  for (double wr : build.wrs) wr_sum += wr;

  Curve creature_target = scale_curve(rules.curve_target, rules.target_creatures, rules.curve_total);
  double spell_share = static_cast<double>(rules.target_spells - rules.target_creatures) /
                       static_cast<double>(rules.target_spells);
  double curve_dist = 0.0;
  for (size_t i = 0; i < rules.curve_target.size(); ++i) {
    const CurveSlot& slot = rules.curve_target[i];
    double expected = static_cast<double>(curve_count(creature_target, slot.bucket)) +
                      static_cast<double>(slot.count) * spell_share;
    double count = i < build.curve_counts.size() ? build.curve_counts[i] : 0.0;
    curve_dist += std::pow(count - expected, 2.0);
  }
  double curve_factor = std::max(0.7, 1.0 - curve_dist / 25.0);
  double creature_factor =
      build.creature_count >= rules.min_creatures
          ? 1.0
          : std::max(0.6, static_cast<double>(build.creature_count) /
                              static_cast<double>(rules.min_creatures));
  double depth_factor = std::min(1.0, static_cast<double>(pool_size) / 25.0);
  return wr_sum * curve_factor * creature_factor * depth_factor;
}

double score_build(const Build& build, long long pool_size, const DeckRules& rules) {
  ScoredBuild scored;
  scored.wrs.reserve(build.picks.size());
  for (const PoolRow& row : build.picks) scored.wrs.push_back(row.wr);
  for (const CurveSlot& slot : rules.curve_target) {
    scored.curve_counts.push_back(slot.bucket >= 1 && slot.bucket <= 6
                                      ? static_cast<double>(build.curve[slot.bucket - 1])
                                      : 0.0);
  }
  scored.creature_count = build.creature_count;
  return score_build(scored, pool_size, rules);
}

}  // namespace poolwright
