#include "swapwise/game_plan.h"

#include <gtest/gtest.h>

#include "swapwise/census_values_for_test.h"

namespace qv::swapwise {
namespace {

CensusValues speed(std::optional<double> avg, std::optional<double> ratio) {
  CensusValues c;
  if (avg) c.set(CensusField::kAvgCmc, *avg);
  if (ratio) c.set(CensusField::kCreatureRatio, *ratio);
  return c;
}

TEST(ChooseGamePlan, ComparesSpeedAndCreatureShare) {
  // A deck averaging 3.0 with 6 creatures out of 10 (ratio 0.6).
  const std::vector<PlanSpell> sixty{{3, 6, true}, {3, 4, false}};
  // A deck averaging 3.0 with 4 creatures out of 10 (ratio 0.4).
  const std::vector<PlanSpell> forty{{3, 4, true}, {3, 6, false}};
  struct Case {
    const char* what;
    const std::vector<PlanSpell>& deck;
    CensusValues census;
    const char* stance;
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
  for (const Case& c : cases) EXPECT_EQ(choose_game_plan(c.deck, c.census).stance, c.stance) << c.what;
}

TEST(ChooseGamePlan, EmptyDeckAndPlanTexts) {
  // A copy: a reference bound here would have GCC 14 take the temporary deck for what it refers to.
  const GamePlan plan = choose_game_plan({}, speed(0, 0.5));
  EXPECT_EQ(plan.stance, "parity");
  EXPECT_EQ(plan.play_draw, "");
  EXPECT_EQ(choose_game_plan({{2, 1, true}}, speed(3, 0.5)).line,
            "You're the beatdown — their deck is slower and richer, so long games favor them. Deploy every "
            "turn and force blocks.");
}

}  // namespace
}  // namespace qv::swapwise
