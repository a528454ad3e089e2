// A suggested limited deck from a draft's resolved picks: color choice and
// main-deck build, an optional splash, the interaction floor, the basic-land
// mana base, and the main deck and sideboard counted by name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "poolwright/pair_ratings.h"
#include "poolwright/deck_rows.h"
#include "poolwright/deck_rules.h"
#include "poolwright/mana_base.h"
#include "poolwright/pool_card.h"

namespace qv::poolwright {

// Fewest resolved picks that a deck is built from.
inline constexpr size_t kFewestResolvedPicks = 20;

struct DeckSuggestion {
  std::string colors;
  std::vector<DeckRow> main;
  std::vector<LandShare> lands;
  std::vector<DeckRow> side;
  long long main_count = 0;       // copies in the main deck
  long long side_count = 0;       // copies in the sideboard
  double score = 0.0;             // of the chosen build, before splash and swaps
  std::array<long long, 6> curve{};
  long long creature_count = 0;
  long long interaction_count = 0;
  std::vector<std::string> notes;
  bool has_splash = false;
  std::string splash_color;
  Rows splash_cards;
};

// nullopt when the pool is too small or no color choice qualifies.
std::optional<DeckSuggestion> suggest_deck(const Pool& pool, PairRatingSource& source,
                                           const DeckRules& rules);

}  // namespace qv::poolwright
