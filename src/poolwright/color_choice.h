// The color choice: every single color and color pair whose pool is deep
// enough is built and scored, and the highest score wins (the earlier choice
// on a tie, so one color beats a pair that scores the same).
#pragma once

#include <optional>
#include <string>

#include "poolwright/pair_ratings.h"
#include "poolwright/main_build.h"

namespace qv::poolwright {

struct ComboChoice {
  double score = 0.0;
  std::string combo;
  Build build;
};

// The rows of `cards`, in order, that the colors of `combo` allow.
Rows playable_in(const Pool& pool, const Rows& cards, const std::string& combo);

// nullopt when no color choice has a pool of `min_pool_for_combo` rows.
std::optional<ComboChoice> pick_best_combo(const Pool& pool, const Rows& cards,
                                           PairRatingSource& source, const DeckRules& rules);

}  // namespace qv::poolwright
