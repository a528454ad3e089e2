// The opponent profile (census) that an archetype's typical main deck stands
// for: every card counts with its expected copies (average copies times the
// share of lists that play it), so the profile has the same shape as one
// counted from observed casts and the same sideboard engine reads both.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "swapwise/card_roles.h"
#include "swapwise/opponent_census.h"

namespace qv::fieldlens {

// One row of an archetype's typical main deck.
struct MainDeckRow {
  std::string name;     // as the index spells it
  double presence = 0;  // share of the lists that play the card, 0 to 100
  double copies = 0;    // average copies in the lists that play it
};

// What the card index and the rules-text store know of a row's card: its
// record's facts (an unknown card is a non-land non-creature of mana value 0
// without colours) and its rules text, nullptr when none is loaded yet.
struct MainDeckCard {
  swapwise::ResolvedCard record;
  const swapwise::CardMeta* meta = nullptr;
};

// A profile from a whole deck list is never treated as a small sample.
inline constexpr long long kMinCardsFromList = 20;
// A bomb: a creature of at least this mana value played by at least this
// share of the lists; at most kMaxBombs are kept, in main-deck order.
inline constexpr long long kBombMinManaValue = 3;
inline constexpr double kBombMinPresence = 60;
inline constexpr size_t kMaxBombs = 4;

// presence × copies / 100.
double expected_copies(const MainDeckRow& row);

// Whether rules text marks a card as creature removal.
bool is_creature_removal(std::string_view text);

// The census of `rows`. `card(i)` is asked only for rows with expected copies
// above 0, in order, and the card's reference must stay valid until the next
// call. Throws std::overflow_error or std::domain_error when a count is not a
// finite number (as rounding one in the interpreter fails); whatever `card`
// throws passes through.
swapwise::OpponentCensus census_from_main_deck(const std::vector<MainDeckRow>& rows,
                                               const std::function<const MainDeckCard&(size_t)>& card);

}  // namespace qv::fieldlens
