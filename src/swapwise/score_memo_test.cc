/*
 * Tests that ScoreMemo runs the scoring callback only for the first row of each name, and that a
 * throwing callback leaves no entry behind.
 */
#include "swapwise/score_memo.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace qv::swapwise {
namespace {

TEST(ScoreMemo, EachNameIsScoredOnceByItsFirstRow) {
  ScoreMemo memo;
  std::vector<std::string> scored;
  // Records each name whose callback actually ran, so the test can tell shared scores from
  // rescored ones.
  auto score = [&](const std::string& name, double value) {
    return memo.position_of(name, [&] {
      scored.push_back(name);
      return MatchupScore{value, {name + " evidence"}};
    });
  };
  EXPECT_EQ(score("Bolt", 0.6), 0u);
  EXPECT_EQ(score("Bear", 0.5), 1u);
  EXPECT_EQ(score("Bolt", 0.9), 0u);  // a later row of the name shares the first score
  EXPECT_EQ(scored, (std::vector<std::string>{"Bolt", "Bear"}));
  ASSERT_EQ(memo.scores().size(), 2u);
  EXPECT_EQ(memo.scores()[0].score, 0.6);
  EXPECT_EQ(memo.scores()[1].evidence, std::vector<std::string>{"Bear evidence"});
}

TEST(ScoreMemo, AFailedScoreLeavesTheNameUnscored) {
  ScoreMemo memo;
  EXPECT_THROW(memo.position_of("Bolt", []() -> MatchupScore { throw std::runtime_error("bad rating"); }),
               std::runtime_error);
  EXPECT_TRUE(memo.scores().empty());
  // After the failed call, the same name is scored anew and takes position 0.
  EXPECT_EQ(memo.position_of("Bolt", [] { return MatchupScore{0.7, {}}; }), 0u);
  EXPECT_EQ(memo.scores()[0].score, 0.7);
}

}  // namespace
}  // namespace qv::swapwise
