/*
 * Checks the plays gate on a table of cases. Below the minimum gives the note, equal or above
 * gives nullopt, and the minimum's text prints as given.
 */
#include "swapwise/early_advice.h"

#include <cmath>

#include <gtest/gtest.h>

namespace qv::swapwise {
namespace {

// A fractional minimum of 4.5 stops 4 plays, since the comparison is done on doubles. Zero plays
// pass a zero minimum.
TEST(PlaysGate, StopsBelowTheLeastPlays) {
  struct Case {
    long long plays;
    double min_opp_cards;
    const char* min_text;
    std::optional<std::string> note;
  } cases[] = {
      {3, 4, "4", "Need at least 4 observed opponent plays to suggest swaps."},
      {0, 4, "4", "Need at least 4 observed opponent plays to suggest swaps."},
      {4, 4, "4", std::nullopt},
      {12, 4, "4", std::nullopt},
      {4, 4.5, "4.5", "Need at least 4.5 observed opponent plays to suggest swaps."},
      {0, 0, "0", std::nullopt},
      {0, std::nan(""), "nan", std::nullopt},  // no number is below NaN
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plays_gate(c.plays, c.min_opp_cards, c.min_text), c.note) << c.plays << " plays, least " << c.min_text;
  }
}

}  // namespace
}  // namespace qv::swapwise
