#include "poolwright/colour_choice.h"

#include <array>
#include <cstdint>

namespace poolwright {

namespace {

// Colour letters as bits; any other letter sets the last bit and is then
// compared as text.
constexpr uint32_t kOtherLetter = 1u << 5;

uint32_t colour_bits(std::string_view letters) {
  uint32_t bits = 0;
  for (char ch : letters) {
    switch (ch) {
      case 'W': bits |= 1u; break;
      case 'U': bits |= 2u; break;
      case 'B': bits |= 4u; break;
      case 'R': bits |= 8u; break;
      case 'G': bits |= 16u; break;
      default: bits |= kOtherLetter;
    }
  }
  return bits;
}


// The colours of the pool's rows, as bits, for trying colour choices.
class PoolColours {
 public:
  PoolColours(const Pool& pool, const Rows& cards) : pool_(pool), cards_(cards) {
    masks_.reserve(cards.size());
    for (const PoolRow& row : cards) {
      uint32_t mask = colour_bits(pool[row.card].colors);
      masks_.push_back(mask);
      if (mask & kOtherLetter) {
        has_other_ = true;
      } else {
        rows_with_[mask] += 1;
      }
    }
  }

  // How many rows the colours of `combo` allow.
  long long playable_count(const std::string& combo) const {
    uint32_t allowed = colour_bits(combo) & (kOtherLetter - 1);
    long long n = 0;
    // Every subset of the allowed colours, the empty one (colourless) included.
    for (uint32_t sub = allowed;; sub = (sub - 1) & allowed) {
      n += rows_with_[sub];
      if (sub == 0) break;
    }
    if (has_other_) {
      for (size_t i = 0; i < cards_.size(); ++i) n += (masks_[i] & kOtherLetter) && fits(i, combo, 0);
    }
    return n;
  }

  // Fills `playable` with the rows that the colours of `combo` allow, in order.
  void fill_playable(const std::string& combo, Rows& playable) const {
    uint32_t combo_mask = colour_bits(combo);
    playable.clear();
    for (size_t i = 0; i < cards_.size(); ++i) {
      if (fits(i, combo, combo_mask)) playable.push_back(cards_[i]);
    }
  }

 private:
  bool fits(size_t i, const std::string& combo, uint32_t combo_mask) const {
    return (masks_[i] & kOtherLetter)
               ? pool_[cards_[i].card].colors.find_first_not_of(combo) == std::string_view::npos
               : (masks_[i] & ~combo_mask) == 0;
  }

  const Pool& pool_;
  const Rows& cards_;
  std::vector<uint32_t> masks_;
  std::array<long long, 32> rows_with_{};  // rows per set of colour letters
  bool has_other_ = false;
};

}  // namespace

Rows playable_in(const Pool& pool, const Rows& cards, const std::string& combo) {
  Rows playable;
  PoolColours(pool, cards).fill_playable(combo, playable);
  return playable;
}

std::optional<ComboChoice> pick_best_combo(const Pool& pool, const Rows& cards,
                                           ArchetypeSource& source, const DeckRules& rules) {
  std::optional<ComboChoice> best;
  Slots slots(rules);
  PoolColours colours(pool, cards);
  // One set of lists serves every colour choice; the best build so far and
  // the one being tried trade places when the new one wins.
  Rows playable;
  playable.reserve(cards.size());
  BuildScratch scratch;
  Build trial;
  for (const std::string& combo : rules.color_combos) {
    if (colours.playable_count(combo) < rules.min_pool_for_combo) continue;
    colours.fill_playable(combo, playable);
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

}  // namespace poolwright
