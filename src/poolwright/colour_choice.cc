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


// Fills `playable` with the rows of `cards` that the colours of `combo` allow.
void playable_by_mask(const Pool& pool, const Rows& cards, const std::vector<uint32_t>& masks,
                      const std::string& combo, Rows& playable) {
  uint32_t combo_mask = colour_bits(combo);
  playable.resize(cards.size());
  size_t n = 0;
  for (size_t i = 0; i < cards.size(); ++i) {
    bool fits = (masks[i] & kOtherLetter)
                    ? pool[cards[i].card].colors.find_first_not_of(combo) == std::string_view::npos
                    : (masks[i] & ~combo_mask) == 0;
    if (fits) playable[n++] = cards[i];
  }
  playable.resize(n);
}

std::vector<uint32_t> masks_of(const Pool& pool, const Rows& cards) {
  std::vector<uint32_t> masks;
  masks.reserve(cards.size());
  for (const PoolRow& row : cards) masks.push_back(colour_bits(pool[row.card].colors));
  return masks;
}

}  // namespace

Rows playable_in(const Pool& pool, const Rows& cards, const std::string& combo) {
  Rows playable;
  playable_by_mask(pool, cards, masks_of(pool, cards), combo, playable);
  return playable;
}

std::optional<ComboChoice> pick_best_combo(const Pool& pool, const Rows& cards,
                                           ArchetypeSource& source, const DeckRules& rules) {
  std::optional<ComboChoice> best;
  Slots slots(rules);
  std::vector<uint32_t> masks = masks_of(pool, cards);
  // One set of lists serves every colour choice; the best build so far and
  // the one being tried trade places when the new one wins.
  Rows playable;
  BuildScratch scratch;
  Build trial;
  for (const std::string& combo : rules.color_combos) {
    playable_by_mask(pool, cards, masks, combo, playable);
    if (static_cast<long long>(playable.size()) < rules.min_pool_for_combo) continue;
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
