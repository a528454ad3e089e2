/*
 * Checks trusted against a table of entries: exactly 50 games passes while 49.9 fails, a zero rate
 * counts, and a missing, NaN or infinite rate fails however many games.
 */
#include "poolwright/pair_ratings.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::poolwright {
namespace {

TEST(PairRating, TrustedOnlyWithAFiniteWinRateOnEnoughGames) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    PairRating entry;
    bool trusted;
  } cases[] = {
      {{true, 0.6, 50}, true},    {{true, 0.0, 50}, true},  // a rate of 0 is a rate
      {{true, 0.6, 49.9}, false}, {{false, 0.6, 500}, false},
      {{true, kNaN, 500}, false}, {{true, kInf, 500}, false}, {{true, -kInf, 500}, false},
  };
  for (const Case& c : cases) {
    // The message names the rate and game count of a failing case.
    EXPECT_EQ(trusted(c.entry), c.trusted) << c.entry.wr << " over " << c.entry.n_games;
  }
}

}  // namespace
}  // namespace qv::poolwright
