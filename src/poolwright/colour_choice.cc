#include "poolwright/colour_choice.h"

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


Rows playable_by_mask(const Pool& pool, const Rows& cards, const std::vector<uint32_t>& masks,
                      const std::string& combo) {
  uint32_t combo_mask = colour_bits(combo);
  Rows playable;
  playable.reserve(cards.size());
  for (size_t i = 0; i < cards.size(); ++i) {
    bool fits = (masks[i] & kOtherLetter)
                    ? pool[cards[i].card].colors.find_first_not_of(combo) == std::string_view::npos
                    : (masks[i] & ~combo_mask) == 0;
    if (fits) playable.push_back(cards[i]);
  }
  return playable;
}

std::vector<uint32_t> masks_of(const Pool& pool, const Rows& cards) {
  std::vector<uint32_t> masks;
  masks.reserve(cards.size());
  for (const PoolRow& row : cards) masks.push_back(colour_bits(pool[row.card].colors));
  return masks;
}

}  // namespace

Rows playable_in(const Pool& pool, const Rows& cards, const std::string& combo) {
  return playable_by_mask(pool, cards, masks_of(pool, cards), combo);
}

std::optional<ComboChoice> pick_best_combo(const Pool& pool, const Rows& cards,
                                           ArchetypeSource& source, const DeckRules& rules) {
  std::optional<ComboChoice> best;
  Slots slots(rules);
  std::vector<uint32_t> masks = masks_of(pool, cards);
  for (const std::string& combo : rules.color_combos) {
    Rows playable = playable_by_mask(pool, cards, masks, combo);
    if (static_cast<long long>(playable.size()) < rules.min_pool_for_combo) continue;
    rerate(pool, playable, source.table_for(combo), source);
    Build build = build_main_smart(pool, playable, rules, slots);
    double score = score_build(build, static_cast<long long>(playable.size()), rules, slots);
    if (!best || score > best->score) best = ComboChoice{score, combo, std::move(build)};
  }
  return best;
}

}  // namespace poolwright
