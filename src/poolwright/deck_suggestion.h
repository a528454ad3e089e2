// A suggested limited deck from a draft's resolved picks: colour choice and
// main-deck build, an optional splash, the interaction floor, the basic-land
// mana base, and the main deck and sideboard counted by name.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "poolwright/archetype_rating.h"
#include "poolwright/deck_rows.h"
#include "poolwright/deck_rules.h"
#include "poolwright/mana_base.h"
#include "poolwright/pool_card.h"

namespace poolwright {

// Fewest resolved picks that a deck is built from.
inline constexpr size_t kFewestResolvedPicks = 20;

struct DeckSuggestion {
  std::string colors;
  Rows main_picks;                // the final main deck, one row per copy
  std::vector<DeckRow> main;
  std::vector<LandShare> lands;
  std::vector<DeckRow> side;
  double score = 0.0;             // of the chosen build, before splash and swaps
  std::array<long long, 6> curve{};
  long long creature_count = 0;
  long long interaction_count = 0;
  std::vector<std::string> notes;
  bool has_splash = false;
  std::string splash_color;
  Rows splash_cards;
};

// nullopt when the pool is too small or no colour choice qualifies.
std::optional<DeckSuggestion> suggest_deck(const Pool& pool, ArchetypeSource& source,
                                           const DeckRules& rules);

}  // namespace poolwright
