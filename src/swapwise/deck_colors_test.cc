#include "swapwise/deck_colors.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::swapwise {
namespace {

TEST(DeckColors, CastableWhenEveryColorLetterIsTheDecks) {
  struct Case {
    std::vector<const char*> spells;  // the main deck's spells' colors
    const char* card;
    bool castable;
  } cases[] = {
      {{"W", "U"}, "WU", true},
      {{"W", "U"}, "U", true},
      {{"W", "U"}, "UB", false},
      {{"WU"}, "G", false},
      {{"W"}, "", true},       // colorless
      {{}, "", true},          // a deck of lands casts colorless cards
      {{}, "R", false},
      {{"W"}, "W{2}X", true},  // only color letters count, on either side
      {{"Bx"}, "xB", true},
      {{"wu"}, "W", false},    // lower case is no color letter
  };
  for (const Case& c : cases) {
    DeckColors deck;
    std::string shown;
    for (const char* s : c.spells) {
      deck.add_spell(s);
      shown += std::string(s) + " ";
    }
    EXPECT_EQ(deck.can_cast(c.card), c.castable) << "deck " << shown << "card " << c.card;
  }
}

}  // namespace
}  // namespace qv::swapwise
