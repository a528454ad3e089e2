#include "swapwise/game_plan.h"

#include <gtest/gtest.h>

#include "swapwise/census_values_for_test.h"

namespace qv::swapwise {
namespace {

ColorTally tally(std::initializer_list<std::pair<const char*, double>> counts) {
  ColorTally t;
  for (auto [l, n] : counts) t.add(l, n);
  return t;
}

TEST(CanonicalPair, TopTwoInColourOrder) {
  EXPECT_EQ(canonical_pair(tally({{"W", 2}, {"U", 1}}), "WUBRG"), "WU");
  EXPECT_EQ(canonical_pair(tally({{"G", 5}, {"W", 5}, {"U", 1}}), "WUBRG"), "WG");
  EXPECT_EQ(canonical_pair(tally({{"U", 1}, {"R", 3}, {"B", 3}}), "WUBRG"), "BR");
  EXPECT_EQ(canonical_pair(tally({{"B", 7}}), "WUBRG"), "");
  EXPECT_EQ(canonical_pair(tally({}), "WUBRG"), "");
}

TEST(ColorTally, AddsOnlyAllowedLetters) {
  ColorTally t;
  t.add_colors("WXU", "WUBRG", 2);
  t.add_colors("W", "WUBRG", 1);
  EXPECT_EQ(t.most_counted(), (std::vector<std::string>{"W", "U"}));
  EXPECT_EQ(t.entries()[0].second, 3);
}

CensusValues speed(std::optional<double> avg, std::optional<double> ratio) {
  CensusValues c;
  if (avg) c.set(CensusField::kAvgCmc, *avg);
  if (ratio) c.set(CensusField::kCreatureRatio, *ratio);
  return c;
}

TEST(DetermineRole, ComparesSpeedAndCreatureShare) {
  // A deck averaging 3.0 with 6 creatures out of 10 (ratio 0.6).
  const std::vector<PlanSpell> sixty{{3, 6, true}, {3, 4, false}};
  // A deck averaging 3.0 with 4 creatures out of 10 (ratio 0.4).
  const std::vector<PlanSpell> forty{{3, 4, true}, {3, 6, false}};
  struct Case {
    const char* what;
    const std::vector<PlanSpell>& deck;
    CensusValues census;
    const char* role;
  } cases[] = {
      {"they are slower", forty, speed(3.4, 0.5), "beatdown"},
      {"they are barely slower", forty, speed(3.34, 0.5), "parity"},
      {"they are faster", forty, speed(2.6, 0.5), "defense"},
      {"creature-light opponent", sixty, speed(3.0, 0.3), "beatdown"},
      {"creature-heavy opponent", forty, speed(3.0, 0.7), "defense"},
      {"unknown speed counts as equal", sixty, speed(0, 0.5), "parity"},
      {"missing speed and ratio", sixty, speed(std::nullopt, std::nullopt), "parity"},
      {"missing speed, creature-light", sixty, speed(std::nullopt, 0.4), "beatdown"},
  };
  for (const Case& c : cases) EXPECT_EQ(determine_role(c.deck, c.census).role, c.role) << c.what;
}

TEST(DetermineRole, EmptyDeckAndPlanTexts) {
  const GamePlan& plan = determine_role({}, speed(0, 0.5));
  EXPECT_EQ(plan.role, "parity");
  EXPECT_EQ(plan.play_draw, "");
  EXPECT_EQ(determine_role({{2, 1, true}}, speed(3, 0.5)).line,
            "You're the beatdown — their deck is slower and richer, so long games favor them. Deploy every "
            "turn and force blocks.");
}

}  // namespace
}  // namespace qv::swapwise
