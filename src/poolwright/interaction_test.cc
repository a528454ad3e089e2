/*
 * Tests is_interaction at the edges of the default rules, and the outcomes of
 * enforce_interaction_floor. These outcomes are no change, a single shortfall note, swaps cut
 * short by the creature floor, and the way copies of deck cards and of spares are treated.
 */
#include "poolwright/interaction.h"

#include <gtest/gtest.h>

#include "poolwright/test_pool.h"

namespace qv::poolwright {
namespace {

using testing::CardSpec;
using testing::TestPool;

TEST(IsInteraction, CheapNonCreatureThatImprovesDraws) {
  struct Case {
    long long cmc;
    bool creature;
    double iwd;
    bool expected;
  };
  // The cases place the default limits at mana value 4 and IWD 0.015. Mana value 5 or IWD 0.0149
  // fails, and a creature fails whatever its IWD.
  const Case cases[] = {
      {4, false, 0.015, true}, {0, false, 0.02, true},   {5, false, 0.05, false},
      {4, false, 0.0149, false}, {2, true, 0.05, false},
  };
  for (const Case& c : cases) {
    TestPool t;
    PoolRow row = t.add({.name = "Card", .cmc = c.cmc, .creature = c.creature, .iwd = c.iwd});
    EXPECT_EQ(is_interaction(t.pool()[row.card], DeckRules{}), c.expected)
        << c.cmc << " " << c.creature << " " << c.iwd;
  }
}

CardSpec answer(const std::string& name, double wr, double iwd = 0.02) {
  return {.name = name, .cmc = 2, .creature = false, .wr = wr, .iwd = iwd};
}

TEST(InteractionFloor, EnoughAnswersLeaveTheDeckAlone) {
  TestPool t;
  // Three answers already meet the default target, so the better spare is never considered.
  Rows picks = t.add_many(3, answer("Bolt", 0.55));
  Rows more = picks;
  more.push_back(t.add(answer("Spare", 0.7)));
  InteractionFloor floor = enforce_interaction_floor(t.pool(), picks, more, DeckRules{});
  EXPECT_TRUE(floor.unchanged);
  EXPECT_TRUE(floor.notes.empty());
}

TEST(InteractionFloor, NoSpareAnswerGivesOneNote) {
  TestPool t;
  Rows picks = t.add_many(15, {.name = "Bear"});
  picks.push_back(t.add(answer("Bolt", 0.55)));
  Rows pool = picks;
  // Dud's IWD is below the threshold, so there is no spare, and the note reports the one answer
  // already in the deck.
  pool.push_back(t.add({.name = "Dud", .creature = false, .iwd = 0.001}));
  InteractionFloor floor = enforce_interaction_floor(t.pool(), picks, pool, DeckRules{});
  EXPECT_TRUE(floor.unchanged);
  EXPECT_EQ(floor.notes, (std::vector<std::string>{
                             "only 1 interaction pieces available (target 3); pool is too creature-heavy"}));
}

TEST(InteractionFloor, SwapsWeakestCreaturesUntilThirteenRemain) {
  TestPool t;
  Rows picks;
  picks.push_back(t.add({.name = "Zero Bear", .wr = 0.0}));
  for (int i = 0; i < 14; ++i) picks.push_back(t.add({.name = "Bear " + std::to_string(i), .wr = 0.56}));
  Rows all = picks;
  all.push_back(t.add(answer("Late Spare", 0.50)));
  // The spares sort as Top Spare, then the two tied at 0.58, then Late Spare. With 15 creatures
  // and a floor of 13, Zero Bear goes first, then Bear 0 as the first of the bears tied at 0.56.
  // At 13 creatures the loop stops with 2 of the 3 answers.
  all.push_back(t.add(answer("Top Spare", 0.6123, 0.0204)));
  all.push_back(t.add(answer("Tied Spare A", 0.58)));
  all.push_back(t.add(answer("Tied Spare B", 0.58)));
  InteractionFloor floor = enforce_interaction_floor(t.pool(), picks, all, DeckRules{});
  ASSERT_FALSE(floor.unchanged);
  EXPECT_EQ(floor.notes,
            (std::vector<std::string>{
                "swapped Zero Bear (0.00 WR) for Top Spare (interaction, 0.61 WR, IWD +0.020) to hit "
                "interaction floor",
                "swapped Bear 0 (0.56 WR) for Tied Spare A (interaction, 0.58 WR, IWD +0.020) to hit "
                "interaction floor"}));
  EXPECT_EQ(floor.picks.size(), 15u);
  // Removing rows from the front shifts the bears down, so Bear 1 now leads and the two answers
  // sit at the end.
  EXPECT_EQ(t.name(floor.picks[13]), "Top Spare");
  EXPECT_EQ(t.name(floor.picks[14]), "Tied Spare A");
  EXPECT_EQ(t.name(floor.picks[0]), "Bear 1");
}

TEST(InteractionFloor, ThirteenCreaturesAreNotSpared) {
  TestPool t;
  Rows picks = t.add_many(13, {.name = "Bear"});
  picks.push_back(t.add(answer("Bolt", 0.55)));
  Rows all = picks;
  all.push_back(t.add(answer("Spare", 0.6)));
  InteractionFloor floor = enforce_interaction_floor(t.pool(), picks, all, DeckRules{});
  // 13 creatures equal the floor, so the loop breaks before any swap, yet the result still counts
  // as changed.
  EXPECT_FALSE(floor.unchanged);  // a copy, as it was
  EXPECT_EQ(t.names(floor.picks), t.names(picks));
  EXPECT_TRUE(floor.notes.empty());
}

TEST(InteractionFloor, CopiesOfADeckCardAreNoSpareButOtherCopiesAre) {
  TestPool t;
  Rows picks = t.add_many(16, {.name = "Bear"});
  PoolRow in_deck = t.add(answer("Bolt", 0.55));
  picks.push_back(in_deck);
  Rows all = picks;
  // The copy of Bolt shares its id with the Bolt in the deck and is skipped. Both Shocks are
  // spares, and they make the two swaps that raise the answer count from 1 to 3.
  all.push_back(t.add_copy(in_deck));
  PoolRow spare = t.add(answer("Shock", 0.5));
  all.push_back(spare);
  all.push_back(t.add_copy(spare));
  InteractionFloor floor = enforce_interaction_floor(t.pool(), picks, all, DeckRules{});
  EXPECT_EQ(floor.notes.size(), 2u);
  EXPECT_EQ(t.name(floor.picks[15]), "Shock");
  EXPECT_EQ(t.name(floor.picks[16]), "Shock");
}

}  // namespace
}  // namespace qv::poolwright
