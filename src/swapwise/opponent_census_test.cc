/*
 * Tests census_opponent and speed_from_census on casts built by the helpers below. The helpers
 * keep each card in a deque, so a pointer a cast holds stays valid as more cards are added.
 */
#include "swapwise/opponent_census.h"

#include <deque>

#include <gtest/gtest.h>

#include "swapwise/census_values_for_test.h"

namespace qv::swapwise {
namespace {

// Casts point at their cards, which live as long as the test.
std::deque<ResolvedCard> cards_seen;

// Builds a non-land card: the fourth ResolvedCard field is false. The card has no rating unless
// `gih` is given.
ObservedCast cast(std::string name, long long cmc, bool creature, std::string colors,
                  const CardMeta* meta = nullptr, std::optional<double> gih = std::nullopt) {
  cards_seen.push_back(ResolvedCard{std::move(name), cmc, creature, false, std::move(colors)});
  return {&cards_seen.back(), meta, gih};
}

// A land has mana value 0, no colours, no rules text and no rating.
ObservedCast land(std::string name) {
  cards_seen.push_back(ResolvedCard{std::move(name), 0, false, true, ""});
  return {&cards_seen.back(), nullptr, {}};
}

TEST(CensusOpponent, NothingCountedGivesZeroes) {
  OpponentCensus c = census_opponent({land("Plains"), land("Island")}, 0.58);
  EXPECT_EQ(c.cards_observed, 0);
  EXPECT_EQ(c.unknown_skipped, 0);
  EXPECT_FALSE(c.avg_cmc);
  EXPECT_FALSE(c.creature_ratio);
  EXPECT_EQ(c.top_colors, "");
}

// Both the empty name and "#9" are treated as unnamed, so the test expects two skips. Because the
// name test comes first, the unnamed land is counted as a skip and not passed over as a land.
TEST(CensusOpponent, UnnamedCastsAreSkippedBeforeTheLandTest) {
  ObservedCast token_land = land("#9");
  OpponentCensus c = census_opponent({cast("", 2, true, "W"), token_land, land("Plains")}, 0.58);
  EXPECT_EQ(c.unknown_skipped, 2);
  EXPECT_EQ(c.cards_observed, 0);
}

TEST(CensusOpponent, CountsTypesFliersAndRemovalFromRulesText) {
  CardMeta blade{"equipped creature gets +2/+0.", "artifact — equipment", {}};
  CardMeta aura{"enchant creature", "enchantment — aura", {}};
  CardMeta flier{"flying", "creature — bird", {"flying"}};
  CardMeta late_flier{"vigilance\nwhen this attacks, it gains flying.", "creature — knight", {}};
  CardMeta first_line_flier{"flying, vigilance", "creature — angel", {}};
  CardMeta bolt{"it deals 3 damage to any target.", "instant", {}};
  // Traced: eight casts count, and the mana values sum to 20, so 20/8 = 2.5. Two birds (by
  // keyword) and the angel (first line) are fliers. The knight's flying is on its second line, so
  // it is not. White is counted three times and blue twice, so the top colours are "WU".
  OpponentCensus c = census_opponent(
      {cast("Blade", 2, false, "", &blade), cast("Aura", 1, false, "W", &aura), cast("Bird", 2, true, "U", &flier),
       cast("Bird", 2, true, "U", &flier), cast("Knight", 3, true, "W", &late_flier),
       cast("Angel", 5, true, "W", &first_line_flier), cast("Bolt", 1, false, "R", &bolt),
       cast("Unknown text", 4, true, "G")},
      0.58);
  EXPECT_EQ(c.cards_observed, 8);
  EXPECT_EQ(c.creatures, 5);
  EXPECT_EQ(c.artifacts, 1);
  EXPECT_EQ(c.equipment, 1);
  EXPECT_EQ(c.enchantments, 1);
  EXPECT_EQ(c.fliers, 3);
  EXPECT_EQ(c.removal_seen, 1);
  EXPECT_EQ(*c.avg_cmc, 2.5);
  EXPECT_EQ(*c.creature_ratio, 0.62);  // 5/8 is exactly halfway: to the even neighbour
  EXPECT_EQ(c.top_colors, "WU");
}

TEST(CensusOpponent, BombsAreDistinctRatedAtLeastTheBarAndAtMostFour) {
  // A is exactly at the bar and qualifies, while B at 0.5799 falls short. The second A is dropped
  // as a duplicate. F is added fifth and then cut by the cap. G has no rating, so it is never a
  // bomb.
  OpponentCensus c = census_opponent(
      {cast("A", 2, true, "W", nullptr, 0.58), cast("B", 2, true, "W", nullptr, 0.5799),
       cast("A", 2, true, "W", nullptr, 0.58), cast("C", 2, true, "W", nullptr, 0.7),
       cast("D", 2, true, "W", nullptr, 0.6), cast("E", 2, true, "W", nullptr, 0.6),
       cast("F", 2, true, "W", nullptr, 0.9), cast("G", 2, true, "W")},
      0.58);
  EXPECT_EQ(c.bombs, (std::vector<std::string>{"A", "C", "D", "E"}));
}

TEST(CensusOpponent, RoundsHalfToEvenOnTheStoredValue) {
  // 8/3 = 2.666... rounds up; 1/8 = 0.125 is exactly halfway and goes to 0.12.
  std::vector<ObservedCast> casts;
  // Mana values 2, 3 and 3 give 8/3. Only the 2-drop is a creature, so the ratio is 1/3 = 0.333,
  // which rounds to 0.33.
  for (int cmc : {2, 3, 3}) casts.push_back(cast("x", cmc, cmc == 2, "B"));
  OpponentCensus c = census_opponent(casts, 0.58);
  EXPECT_EQ(*c.avg_cmc, 2.67);
  EXPECT_EQ(*c.creature_ratio, 0.33);
  std::vector<ObservedCast> eight;
  // One creature out of eight gives 0.125.
  for (int i = 0; i < 8; ++i) eight.push_back(cast("x", 1, i == 0, "B"));
  EXPECT_EQ(*census_opponent(eight, 0.58).creature_ratio, 0.12);
}

TEST(CensusOpponent, TopColorsBreakTiesByFirstCounted) {
  // White and blue are each counted twice and red once. White is reached first, so it leads. With
  // "GX", only G comes back.
  OpponentCensus c = census_opponent({cast("a", 1, true, "RW"), cast("b", 1, true, "UW"), cast("c", 1, true, "U")}, 0.58);
  EXPECT_EQ(c.top_colors, "WU");
  EXPECT_EQ(census_opponent({cast("a", 1, true, "GX")}, 0.58).top_colors, "G");
}

TEST(SpeedFromCensus, ThresholdsIncludeEquality) {
  struct Case {
    double observed, avg, ratio;
    const char* label;
  } cases[] = {
      {0, 1, 1, "unknown"},   {5, 2.7, 0.55, "aggro"},   {5, 3.5, 0.4, "control"},
      {5, 2.7, 0.54, "midrange"}, {5, 3.49, 0.3, "midrange"}, {5, 2.0, 0.9, "aggro"},
  };
  for (const Case& c : cases) {
    CensusValues v;
    v.set(CensusField::kCardsObserved, c.observed).set(CensusField::kAvgCmc, c.avg).set(CensusField::kCreatureRatio, c.ratio);
    EXPECT_EQ(speed_from_census(v, {}), c.label) << c.observed << " " << c.avg << " " << c.ratio;
  }
}

TEST(SpeedFromCensus, ReadsOnlyWhatTheLabelNeeds) {
  CensusValues none;
  none.set(CensusField::kCardsObserved, 0);
  EXPECT_EQ(speed_from_census(none, {}), "unknown");
  CensusValues no_avg;
  no_avg.set(CensusField::kCardsObserved, 3);
  // With cards observed, the mana value must be read, and this view has none, so the lookup
  // throws.
  EXPECT_THROW(speed_from_census(no_avg, {}), std::out_of_range);
}

}  // namespace
}  // namespace qv::swapwise
