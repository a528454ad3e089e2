/*
 * Checks matchup_score case by case. Each row fixes the card's roles, mana value and creature
 * flag, the opponent's label, the stance, a profile and a base, then compares the exact score and
 * the full evidence list. A second test shows that a profile needs only the fields that some term
 * actually reads.
 */
#include "swapwise/matchup_score.h"

#include <gtest/gtest.h>

#include "swapwise/census_values_for_test.h"

namespace qv::swapwise {
namespace {

using F = CensusField;

struct ScoreCase {
  const char* what;
  RoleSet roles;
  long long cmc;
  bool creature;
  const char* speed;
  const char* stance;
  CensusValues census;
  double base;
  // EXPECT_EQ compares doubles exactly, so each sum must be written with the same additions, in
  // the same order, as the code performs them.
  double expected;  // computed in the same order as the terms are applied
  Evidence evidence;
};

// Takes the profile by value, so nested calls build variants without changing mid12.
CensusValues with(CensusValues c, F f, double v) {
  c.set(f, v);
  return c;
}

TEST(MatchupScore, EachTermWithItsReason) {
  // The evidence texts of the census_of cases show its arguments as cards observed, creatures and
  // an optional creature ratio. So mid12 is 12 cards with 6 creatures and no fliers, which is
  // enough for every term to count as solid.
  const CensusValues mid12 = census_of(12, 6);
  // Some expectations carry terms that push no evidence. Counter vs aggro also gets aggro's 0.03
  // for a 2-drop. Defense removal vs aggro adds live removal 0.07, that curve 0.03 and defense's
  // 0.03. In the equipment-and-enchantments case, targets is 1 artifact + 1 enchantment = 2,
  // giving 0.04, while the lone-equipment case has 4 artifacts and is capped at 0.06. Three
  // creatures at ratio 0.5 against midrange are neither dead nor live. With base 0.0, any added
  // term would change the expected 0.0.
  const ScoreCase cases[] = {
      {"no roles, midrange", 0, 3, true, "midrange", "", mid12, 0.55, 0.55, {}},
      {"dead removal", kRemovalCreature, 2, false, "midrange", "", census_of(12, 2), 0.5, 0.5 - 0.10,
       {"dead card: only 2 creature(s) seen"}},
      {"few targets", kRemovalCreature, 2, false, "midrange", "", census_of(5, 2), 0.5, 0.5 - 0.05,
       {"few targets so far (2 creature(s) in 5 cards)"}},
      {"removal vs midrange ratio 0.5", kRemovalCreature, 2, false, "midrange", "", census_of(12, 3, 0.5), 0.5,
       0.5, {}},
      {"live removal by ratio", kRemovalCreature, 2, false, "midrange", "", census_of(12, 7, 0.55), 0.5,
       0.5 + 0.07, {"live removal: 7 creatures seen"}},
      {"dead removal still answers a bomb", kRemovalCreature, 3, false, "midrange", "",
       census_of(12, 1).bombs({"Pyrewing Dragon", "Other"}), 0.5, 0.5 - 0.10 + 0.03,
       {"dead card: only 1 creature(s) seen", "answers Pyrewing Dragon"}},
      {"artifact removal, dead", kRemovalArtifact, 2, false, "midrange", "", mid12, 0.5, 0.5 - 0.10,
       {"dead card: no artifacts/enchantments seen"}},
      {"artifact removal, early", kRemovalArtifact, 2, false, "midrange", "", census_of(4, 2), 0.5, 0.5 - 0.05,
       {"no targets yet (4 cards seen)"}},
      {"equipment named alone", kRemovalArtifact, 2, false, "midrange", "",
       with(with(mid12, F::kEquipment, 3), F::kArtifacts, 4), 0.5, 0.5 + (0.05 + 0.06),
       {"targets seen: 3 equipment"}},
      {"artifacts alone", kRemovalArtifact, 2, false, "midrange", "", with(mid12, F::kArtifacts, 2), 0.5,
       0.5 + (0.05 + 0.02 * 2), {"targets seen: 2 artifact(s)"}},
      {"equipment and enchantments", kRemovalArtifact, 2, false, "midrange", "",
       with(with(with(mid12, F::kEquipment, 1), F::kArtifacts, 1), F::kEnchantments, 1), 0.5,
       0.5 + (0.05 + 0.02 * 2), {"targets seen: 1 equipment, 1 enchantment(s)"}},
      {"trick vs control", kTrick, 1, false, "control", "", mid12, 0.5, 0.5 - 0.05,
       {"tricks rot vs a deck that rarely blocks"}},
      {"counter vs control", kCounter, 2, false, "control", "", mid12, 0.5, 0.5 + 0.04,
       {"counters their expensive spells"}},
      {"counter vs aggro", kCounter, 2, false, "aggro", "", mid12, 0.5, 0.5 - 0.04 + 0.03,
       {"too slow vs their curve-out"}},
      {"sweeper vs aggro", kSweeper, 4, false, "aggro", "", mid12, 0.5, 0.5 + 0.08,
       {"sweeper vs a wide board"}},
      {"lifegain vs aggro", kLifegain, 3, false, "aggro", "", mid12, 0.5, 0.5 + 0.03, {"buys time vs aggro"}},
      {"draw vs control", kDraw, 3, false, "control", "", mid12, 0.5, 0.5 + 0.05,
       {"card advantage wins the long game"}},
      {"evasive, no fliers seen", kEvasive, 3, true, "midrange", "", census_of(6, 3), 0.5, 0.5 + 0.04,
       {"they showed no fliers"}},
      {"evasive, too few seen", kEvasive, 3, true, "midrange", "", census_of(5, 3), 0.5, 0.5, {}},
      {"evasive, fliers seen", kEvasive, 3, true, "midrange", "", with(mid12, F::kFliers, 1), 0.5, 0.5, {}},
      {"blocker vs aggro", kBlocker, 3, true, "aggro", "", mid12, 0.5, 0.5 + 0.04, {"cheap blocker vs aggro"}},
      {"aggro 2-drop", 0, 2, true, "aggro", "", mid12, 0.5, 0.5 + 0.03, {}},
      {"aggro 4-drop", 0, 4, true, "aggro", "", mid12, 0.5, 0.5, {}},
      {"aggro 7-drop", 0, 7, true, "aggro", "", mid12, 0.5, 0.5 - (0.04 + 0.02 * 2),
       {"7-drop comes down too late vs aggro"}},
      {"control 4-drop creature", 0, 4, true, "control", "", mid12, 0.5, 0.5 + 0.05,
       {"resilient threat vs control"}},
      {"control 1-drop creature", 0, 1, true, "control", "", mid12, 0.5, 0.5 - 0.03, {}},
      {"control 1-drop flier", kEvasive, 1, true, "control", "", with(mid12, F::kFliers, 2), 0.5, 0.5, {}},
      {"other label 6-drop", 0, 6, true, "unknown", "", mid12, 0.5, 0.5 - 0.02, {}},
      {"beatdown 6-drop", 0, 6, true, "midrange", "beatdown", mid12, 0.5, 0.5 - 0.02 - 0.03, {}},
      {"beatdown trick", kTrick, 1, false, "midrange", "beatdown", mid12, 0.5, 0.5 + 0.03,
       {"tricks shine when you're attacking"}},
      {"defense removal vs aggro", kRemovalCreature, 2, false, "aggro", "defense", census_of(12, 3), 0.5,
       0.5 + 0.07 + 0.03 + 0.03, {"live removal: 3 creatures seen"}},
      {"defense draw", kDraw, 3, false, "midrange", "defense", mid12, 0.5, 0.5 + 0.02, {}},
      {"parity adds nothing", kTrick, 3, false, "midrange", "parity", mid12, 0.0, 0.0, {}},
  };
  for (const ScoreCase& c : cases) {
    // A fresh card per case, built from its mana value and creature flag and never a land.
    // ScoredCard points at it, so it must outlive the scoring call, which it does within the loop
    // body.
    ResolvedCard card{"Card", c.cmc, c.creature, false, "B"};
    // The braces fill ScoredCard in its declaration order: card, roles, base, speed, stance.
    MatchupScore s = matchup_score({&card, c.roles, c.base, c.speed, c.stance}, c.census);
    EXPECT_EQ(s.score, c.expected) << c.what;
    // Evidence is compared as a whole vector, so its order matters as well as its texts.
    EXPECT_EQ(s.evidence, c.evidence) << c.what;
  }
}

TEST(MatchupScore, MissingFieldsFailOnlyWhereRead) {
  ResolvedCard card{"Card", 3, true, false, "B"};
  // Creatures, artifacts and enchantments are the three fields matchup_score reads for every card.
  // cards_observed goes through find() and may be absent.
  CensusValues bare;
  bare.set(F::kCreatures, 1).set(F::kArtifacts, 0).set(F::kEnchantments, 0);
  // No role reads further, and observed falls back to 0.
  EXPECT_EQ(matchup_score({&card, 0, 0.5, "midrange", ""}, bare).score, 0.5);
  // Creature removal reads the bomb list.
  EXPECT_THROW(matchup_score({&card, kRemovalCreature, 0.5, "midrange", ""}, bare), std::out_of_range);
  CensusValues no_creatures;
  // An empty profile fails on the very first read, creatures, even for a card with no roles.
  EXPECT_THROW(matchup_score({&card, 0, 0.5, "midrange", ""}, no_creatures), std::out_of_range);
}

}  // namespace
}  // namespace qv::swapwise
