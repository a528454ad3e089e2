#include "poolwright/colour_choice.h"

namespace poolwright {

Rows playable_in(const Pool& pool, const Rows& cards, const std::string& combo) {
  Rows playable;
  playable.reserve(cards.size());
  for (const PoolRow& row : cards) {
    if (fits_combo(pool[row.card].colors, combo)) playable.push_back(row);
  }
  return playable;
}

std::optional<ComboChoice> pick_best_combo(const Pool& pool, const Rows& cards,
                                           ArchetypeSource& source, const DeckRules& rules) {
  std::optional<ComboChoice> best;
  for (const std::string& combo : rules.color_combos) {
    Rows playable = playable_in(pool, cards, combo);
    if (static_cast<long long>(playable.size()) < rules.min_pool_for_combo) continue;
    Rows archetyped = rerated(pool, playable, source.table_for(combo), source);
    Build build = build_main_smart(pool, archetyped, rules);
    double score = score_build(build, static_cast<long long>(archetyped.size()), rules);
    if (!best || score > best->score) best = ComboChoice{score, combo, std::move(build)};
  }
  return best;
}

}  // namespace poolwright
