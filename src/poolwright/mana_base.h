// The basic-land mana base: two lands per splash color, the rest shared among
// the main colors in proportion to the main deck's mana symbols of each, with
// largest-remainder rounding so the counts add up exactly.
#pragma once

#include <string>
#include <vector>

#include "poolwright/deck_rules.h"
#include "poolwright/pool_card.h"

namespace qv::poolwright {

struct LandShare {
  std::string color;  // one color letter
  long long count = 0;
};

// Main colors with a share above 0 in `combo` order, then each splash color
// with 2. A main deck without any mana symbol of a main color shares the
// lands evenly among the main colors.
std::vector<LandShare> build_mana_base(const std::string& combo, const Pool& pool,
                                       const Rows& main_picks, const std::string& splash_colors,
                                       const DeckRules& rules);

}  // namespace qv::poolwright
