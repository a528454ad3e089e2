#include "poolwright/color_choice.h"

#include <array>
#include <cstdint>

#include "common/colors.h"

namespace qv::poolwright {

namespace {

// The colors of the pool's rows, as bits, for trying color choices.
class PoolColors {
 public:
  PoolColors(const Pool& pool, const Rows& cards) : pool_(pool), cards_(cards) {
    masks_.reserve(cards.size());
    for (const PoolRow& row : cards) {
      uint32_t mask = color_bits(pool[row.card].colors);
      masks_.push_back(mask);
      if (mask & kNotAColorBit) {
        has_other_ = true;
      } else {
        rows_with_[mask] += 1;
      }
    }
  }

  // How many rows the colors of `combo` allow.
  long long playable_count(const std::string& combo) const {
    uint32_t allowed = color_bits(combo) & (kNotAColorBit - 1);
    long long n = 0;
    // Every subset of the allowed colors, the empty one (colorless) included.
    for (uint32_t sub = allowed;; sub = (sub - 1) & allowed) {
      n += rows_with_[sub];
      if (sub == 0) break;
    }
    if (has_other_) {
      for (size_t i = 0; i < cards_.size(); ++i) n += (masks_[i] & kNotAColorBit) && fits(i, combo, 0);
    }
    return n;
  }

  // Fills `playable` with the rows that the colors of `combo` allow, in order.
  void fill_playable(const std::string& combo, Rows& playable) const {
    uint32_t combo_mask = color_bits(combo);
    playable.clear();
    for (size_t i = 0; i < cards_.size(); ++i) {
      if (fits(i, combo, combo_mask)) playable.push_back(cards_[i]);
    }
  }

 private:
  bool fits(size_t i, const std::string& combo, uint32_t combo_mask) const {
    return (masks_[i] & kNotAColorBit)
               ? pool_[cards_[i].card].colors.find_first_not_of(combo) == std::string_view::npos
               : (masks_[i] & ~combo_mask) == 0;
  }

  const Pool& pool_;
  const Rows& cards_;
  std::vector<uint32_t> masks_;
  std::array<long long, 32> rows_with_{};  // rows per set of color letters
  bool has_other_ = false;
};

}  // namespace

Rows playable_in(const Pool& pool, const Rows& cards, const std::string& combo) {
  Rows playable;
  PoolColors(pool, cards).fill_playable(combo, playable);
  return playable;
}

std::optional<ComboChoice> pick_best_combo(const Pool& pool, const Rows& cards,
                                           PairRatingSource& source, const DeckRules& rules) {
  std::optional<ComboChoice> best;
  Slots slots(rules);
  PoolColors colors(pool, cards);
  // One set of lists serves every color choice; the best build so far and
  // the one being tried trade places when the new one wins.
  Rows playable;
  playable.reserve(cards.size());
  BuildScratch scratch;
  Build trial;
  for (const std::string& combo : rules.color_combos) {
    if (colors.playable_count(combo) < rules.min_pool_for_combo) continue;
    colors.fill_playable(combo, playable);
    rerate(pool, playable, source.table_for(combo), source);
    build_main_smart(pool, playable, rules, slots, scratch, trial);
    double score = score_build(trial, static_cast<long long>(playable.size()), rules, slots);
    if (!best || score > best->score) {
      if (!best) best.emplace();
      best->score = score;
      best->combo = combo;
      std::swap(best->build, trial);
    }
  }
  if (best) write_notes(pool, best->build);
  return best;
}

}  // namespace qv::poolwright
