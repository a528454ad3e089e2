// The interaction floor: a limited deck wants a few cheap non-creature
// answers, so while the main deck is short of them and has creatures to
// spare, its weakest creature makes way for the best answer of the pool.
#pragma once

#include <string>
#include <vector>

#include "poolwright/deck_rules.h"
#include "poolwright/pool_card.h"

namespace qv::poolwright {

// A non-creature card of low enough mana value that improves the games in
// which it is drawn.
bool is_interaction(const CardFacts& card, const DeckRules& rules);

struct InteractionFloor {
  bool unchanged = true;  // true: the caller's picks stand as they were given
  Rows picks;             // the new picks when not unchanged
  std::vector<std::string> notes;
};

// `all_cards` are the candidates (the in-color pool); one note per swap, or
// one note when the pool holds no spare answer at all.
InteractionFloor enforce_interaction_floor(const Pool& pool, const Rows& picks,
                                           const Rows& all_cards, const DeckRules& rules);

}  // namespace qv::poolwright
