// The splash: a few strong cards of one further color, each needing a single
// mana symbol of it, replace the weakest main-deck cards when each beats the
// card it replaces by more than the price of the splash lands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "poolwright/pair_ratings.h"
#include "poolwright/deck_rules.h"
#include "poolwright/pool_card.h"

namespace qv::poolwright {

// Thrown for a color letter outside W, U, B, R, G.
struct BadColor {
  std::string letter;
};

// The distinct letters of `combo` in W, U, B, R, G order.
std::string canonicalize_combo(std::string_view combo);

struct Splash {
  std::string combo;        // the deck's colors with the splash color
  Rows main_picks;          // the main deck after the replacements
  std::string splash_color;
  Rows splash_cards;        // in the order taken
  double net_gain = 0.0;
};

// The color with the highest net gain, or nullopt when none pays. The color
// letters of the rows of `all_cards` are read as upper case.
std::optional<Splash> try_splash(const Pool& pool, const std::string& combo, const Rows& main_picks,
                                 const Rows& all_cards, PairRatingSource& source,
                                 const DeckRules& rules);

// How often `letter` occurs in `text`.
long long count_of(std::string_view text, std::string_view letter);

}  // namespace qv::poolwright
