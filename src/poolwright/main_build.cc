/*
 * Builds the main deck of one color choice and scores it. Slots turns the curve target into
 * creature and non-creature counts per bucket. build_main_smart sorts the playable rows into
 * twelve shelves by bucket and kind, fills each bucket's slots from its two shelves, backfills the
 * rest by win rate, and then swaps weak non-creatures for spare creatures up to the creature
 * floor. A BuildScratch carries the working lists between calls on one pool, and score_build
 * weighs a build's win-rate sum by its curve, creature and pool-depth factors.
 */
#include "poolwright/main_build.h"

#include <algorithm>
#include <cmath>

#include "common/half_even_rounding.h"
#include "common/number_sum.h"
#include "poolwright/wr_order.h"

namespace qv::poolwright {

Slots::Slots(const DeckRules& rules) {
  Curve creature_curve = scale_curve(rules.curve_target, rules.target_creatures, rules.curve_total);
  Curve spell_curve =
      scale_curve(rules.curve_target, rules.target_spells - rules.target_creatures, rules.curve_total);
  for (int b = 1; b <= 6; ++b) {
    creatures[b - 1] = curve_count(creature_curve, b);
    spells[b - 1] = curve_count(spell_curve, b);
  }
  // expected adds the rounded creature count to an unrounded spell share of each slot. Because of
  // this, a build that matches the target exactly still has a small curve distance, about 0.355
  // under the default rules.
  double spell_share = static_cast<double>(rules.target_spells - rules.target_creatures) /
                       static_cast<double>(rules.target_spells);
  for (const CurveSlot& slot : rules.curve_target) {
    expected.push_back(static_cast<double>(curve_count(creature_curve, slot.bucket)) +
                       static_cast<double>(slot.count) * spell_share);
  }
}

namespace {

// The rows of one bucket and kind, best first: a range of a shared list.
struct Shelf {
  const PoolRow* rows = nullptr;
  long long size = 0;
  // Appends rows [from, to) of the shelf that exist; returns how many.
  long long take(Rows& picks, long long from, long long to) const {
    from = std::max(from, 0LL);
    to = std::min(to, size);
    if (to <= from) return 0;
    picks.insert(picks.end(), rows + from, rows + to);
    return to - from;
  }
};

}  // namespace

void write_notes(const Pool& pool, Build& build) {
  // The texts are rebuilt from made each time, so writing twice gives the same notes.
  build.notes.clear();
  for (const BuildNote& note : build.made) {
    if (note.swap) {
      build.notes.push_back(swap_note_opening(pool, note.drop, note.add) +
                            qv::format_fixed(note.add.wr, 2) + " WR) to hit creature floor");
    } else {
      build.notes.push_back(std::to_string(note.bucket) + "-CMC bucket short by " +
                            std::to_string(note.missing) + " (no creatures or spells)");
    }
  }
}

Build build_main_smart(const Pool& pool, const Rows& playable, const DeckRules& rules) {
  return build_main_smart(pool, playable, rules, Slots(rules));
}

Build build_main_smart(const Pool& pool, const Rows& playable, const DeckRules& rules, const Slots& slots) {
  BuildScratch scratch;
  Build build;
  build_main_smart(pool, playable, rules, slots, scratch, build);
  write_notes(pool, build);
  return build;
}

void build_main_smart(const Pool& pool, const Rows& playable, const DeckRules& rules, const Slots& slots,
                      BuildScratch& scratch, Build& build) {
  build.picks.clear();
  build.curve = {};
  build.creature_count = 0;
  build.notes.clear();
  build.made.clear();

  // Shelf k holds bucket k / 2 + 1, creatures at even k; each shelf best
  // first. A counting pass lays the shelves out in one list.
  std::vector<int>& card_shelf = scratch.card_shelf;
  // The per-card shelf is recomputed only when the pool size changes, which is why one scratch
  // must stay with one pool.
  if (card_shelf.size() != pool.size()) {
    card_shelf.resize(pool.size());
    for (size_t c = 0; c < pool.size(); ++c) {
      // A bucket-3 card that is no creature lands on shelf (3 - 1) * 2 + 1 = 5. A bucket-1
      // creature lands on shelf 0.
      card_shelf[c] = (bucket_of(pool[c].cmc) - 1) * 2 + (pool[c].is_creature ? 0 : 1);
    }
  }
  std::vector<int>& shelf_of = scratch.shelf_of;
  shelf_of.resize(playable.size());
  // This is a counting sort. Each shelf's size is stored one place to its right, and the prefix
  // sum below turns those sizes into start offsets.
  std::array<long long, 13> start{};
  for (size_t i = 0; i < playable.size(); ++i) {
    shelf_of[i] = card_shelf[playable[i].card];
    start[shelf_of[i] + 1] += 1;
  }
  for (int k = 1; k <= 12; ++k) start[k] += start[k - 1];
  Rows& shelved = scratch.shelved;
  shelved.resize(playable.size());
  std::array<long long, 12> filled{};
  for (size_t i = 0; i < playable.size(); ++i) {
    int k = shelf_of[i];
    // When this loop ends, filled[k] equals the size of shelf k.
    shelved[start[k] + filled[k]++] = playable[i];
  }
  std::array<Shelf, 12> shelves;
  for (int k = 0; k < 12; ++k) {
    shelves[k] = Shelf{shelved.data() + start[k], filled[k]};
    sort_best_first(shelved.begin() + start[k], shelved.begin() + start[k] + filled[k]);
  }

  build.picks.reserve(static_cast<size_t>(std::max(rules.target_spells, 0LL)) + 1);
  for (int b = 1; b <= 6; ++b) {
    const Shelf& cre = shelves[(b - 1) * 2];
    const Shelf& spe = shelves[(b - 1) * 2 + 1];
    long long cre_want = slots.creatures[b - 1];
    long long spe_want = slots.spells[b - 1];
    // Each bucket first takes up to its wanted creatures and non-creatures, best first. The shelf
    // rows are not checked against ids, so two copies can enter through one bucket.
    long long cre_short = cre_want - cre.take(build.picks, 0, cre_want);
    long long spe_short = spe_want - spe.take(build.picks, 0, spe_want);
    if (cre_short > 0) {
      // Missing creatures are made up from the non-creatures that come after the ones already
      // taken. Only a creature shortfall still left after this borrowing is noted.
      long long extra = spe.take(build.picks, spe_want, spe_want + cre_short);
      if (extra < cre_short) {
        build.made.push_back({false, b, cre_short - extra, {}, {}});
      }
    } else if (spe_short > 0) {
      // Missing non-creatures borrow the surplus creatures of the same bucket, and this leaves no
      // note.
      cre.take(build.picks, cre_want, cre_want + spe_short);
    }
  }

  // Backfill by win rate alone; a copy of a chosen card shares its id and stays out.
  CidMarks chosen(pool, scratch.chosen);
  chosen.mark_all(build.picks);
  // missing is the gap to target_spells. A pool with fewer playable rows than the target takes
  // every row whose id is not yet chosen and ends up short.
  long long missing = rules.target_spells - static_cast<long long>(build.picks.size());
  if (missing > 0) {
    Rows& remaining = scratch.remaining;
    remaining.clear();
    for (const PoolRow& row : playable) {
      if (!chosen.marked(row)) remaining.push_back(row);
    }
    sort_best_first(remaining);
    for (long long i = 0; i < missing && i < static_cast<long long>(remaining.size()); ++i) {
      build.picks.push_back(remaining[i]);
      chosen.mark(remaining[i]);
    }
  }

  // Even shelf numbers are creature shelves, so this test needs no pool lookup.
  auto is_creature = [&](const PoolRow& r) { return card_shelf[r.card] % 2 == 0; };
  build.creature_count = std::count_if(build.picks.begin(), build.picks.end(), is_creature);

  if (build.creature_count < rules.min_creatures) {
    Rows& spare = scratch.spare;
    spare.clear();
    // Spares come only from the creature shelves, which hold playable rows only. Every id already
    // chosen is skipped, including the ids added by the backfill.
    for (int b = 0; b < 6; ++b) {
      const Shelf& shelf = shelves[b * 2];
      for (long long i = 0; i < shelf.size; ++i) {
        if (!chosen.marked(shelf.rows[i])) spare.push_back(shelf.rows[i]);
      }
    }
    sort_best_first(spare);
    size_t next_spare = 0;
    while (build.creature_count < rules.min_creatures && next_spare < spare.size()) {
      // The weakest non-creature among the picks is dropped. When no non-creature is left, the
      // floor stays unmet.
      int drop_at = weakest_position(build.picks, [&](const PoolRow& r) { return !is_creature(r); });
      if (drop_at < 0) break;
      PoolRow drop = build.picks[drop_at];
      const PoolRow& add = spare[next_spare++];
      remove_first_equal(build.picks, drop);
      build.picks.push_back(add);
      build.creature_count += 1;
      build.made.push_back({true, 0, 0, drop, add});
    }
  }

  // card_shelf / 2 is the bucket minus one, which is the index into curve.
  for (const PoolRow& row : build.picks) build.curve[card_shelf[row.card] / 2] += 1;
}

namespace {

// `count_at(i)`: the build's count for slot i of the curve target.
template <typename CountAt>
double score_with(double wr_sum, CountAt count_at, long long creature_count, long long pool_size,
                  const DeckRules& rules, const std::vector<double>& expected) {
  qv::NumberSum curve_dist(rules.compensated_sum);
  for (size_t i = 0; i < expected.size(); ++i) curve_dist.add(std::pow(count_at(i) - expected[i], 2.0));
  // The curve distance is the sum, over the slots, of the squared gap between the build's count
  // and expected. A distance of 7.5 or more pins the factor at 0.7.
  double curve_factor = std::max(0.7, 1.0 - curve_dist.value() / 25.0);
  // Below min_creatures the factor is count / min_creatures, floored at 0.6. With a floor of 13, 8
  // creatures give 8/13, while 7 give 0.6 instead of 0.54.
  double creature_factor =
      creature_count >= rules.min_creatures
          ? 1.0
          : std::max(0.6, static_cast<double>(creature_count) /
                              static_cast<double>(rules.min_creatures));
  // Pools under 25 rows are discounted; for example, 18 rows give 0.72.
  double depth_factor = std::min(1.0, static_cast<double>(pool_size) / 25.0);
  return wr_sum * curve_factor * creature_factor * depth_factor;
}

}  // namespace

double score_build(const ScoredBuild& build, long long pool_size, const DeckRules& rules) {
  if (build.wrs.empty()) return -1.0;
  qv::NumberSum wr_sum(rules.compensated_sum);
  for (double wr : build.wrs) wr_sum.add(wr);
  // Counts follow the order of the curve target, and any slot past the end of curve_counts counts
  // as 0.
  auto count_at = [&](size_t i) { return i < build.curve_counts.size() ? build.curve_counts[i] : 0.0; };
  // This overload rebuilds Slots from the rules on every call.
  return score_with(wr_sum.value(), count_at, build.creature_count, pool_size, rules, Slots(rules).expected);
}

double score_build(const Build& build, long long pool_size, const DeckRules& rules, const Slots& slots) {
  if (build.picks.empty()) return -1.0;
  qv::NumberSum wr_sum(rules.compensated_sum);
  for (const PoolRow& row : build.picks) wr_sum.add(row.wr);
  auto count_at = [&](size_t i) {
    // Each curve-target slot is mapped to its bucket in curve, and a bucket outside 1 to 6 counts
    // as 0.
    long long bucket = rules.curve_target[i].bucket;
    return bucket >= 1 && bucket <= 6 ? static_cast<double>(build.curve[bucket - 1]) : 0.0;
  };
  return score_with(wr_sum.value(), count_at, build.creature_count, pool_size, rules, slots.expected);
}

}  // namespace qv::poolwright
