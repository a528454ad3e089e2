// The colour choice: every single colour and colour pair whose pool is deep
// enough is built and scored, and the highest score wins (the earlier choice
// on a tie, so one colour beats a pair that scores the same).
#pragma once

#include <optional>
#include <string>

#include "poolwright/archetype_rating.h"
#include "poolwright/main_build.h"

namespace poolwright {

struct ComboChoice {
  double score = 0.0;
  std::string combo;
  Build build;
};

// The rows of `cards`, in order, that the colours of `combo` allow.
Rows playable_in(const Pool& pool, const Rows& cards, const std::string& combo);

// nullopt when no colour choice has a pool of `min_pool_for_combo` rows.
std::optional<ComboChoice> pick_best_combo(const Pool& pool, const Rows& cards,
                                           ArchetypeSource& source, const DeckRules& rules);

}  // namespace poolwright
