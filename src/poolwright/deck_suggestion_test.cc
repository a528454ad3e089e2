/*
 * Runs suggest_deck end to end on small TestPool pools without pair ratings and with the default
 * DeckRules. The tests cover the minimum pool size, how copies split between the main deck and the
 * sideboard, and a splash followed by an interaction swap. They check the final colors, counts,
 * notes and land shares.
 */
#include "poolwright/deck_suggestion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "poolwright/test_pool.h"

namespace qv::poolwright {
namespace {

using testing::TestPool;

TEST(SuggestDeck, NeedsTwentyResolvedPicks) {
  // 19 picks fall one short of kFewestResolvedPicks. All 20 one-color cards fit in the main deck
  // because the build takes the whole pool when it is smaller than its target, so nothing is left
  // for a sideboard.
  for (int size : {19, 20}) {
    TestPool t;
    for (int i = 0; i < size; ++i) {
      t.add({.name = "White " + std::to_string(i), .cmc = 1 + i % 6, .colors = "W", .mana_cost = "{W}"});
    }
    NoPairRatings none;
    auto deck = suggest_deck(t.pool(), none, DeckRules{});
    ASSERT_EQ(deck.has_value(), size == 20) << size;
    if (!deck) continue;
    EXPECT_EQ(deck->colors, "W");
    EXPECT_EQ(copies_in(deck->main), 20);
    EXPECT_EQ(deck->main_count, 20);
    EXPECT_EQ(deck->side_count, 0);
    EXPECT_TRUE(deck->side.empty());
    // A single color gets a single land share that holds all 17 basics.
    ASSERT_EQ(deck->lands.size(), 1u);
    EXPECT_EQ(deck->lands[0].count, 17);
    // No card is a non-creature answer, so the floor finds no spare, and its shortfall note comes
    // after any build notes.
    EXPECT_EQ(deck->notes.back(), "only 0 interaction pieces available (target 3); pool is too creature-heavy");
  }
}

TEST(SuggestDeck, CopiesInTheMainDeckStayOutOfTheSideboard) {
  TestPool t;
  for (int i = 0; i < 24; ++i) {
    t.add({.name = "White " + std::to_string(i), .cmc = 1 + i % 5, .wr = 0.5, .colors = "W"});
  }
  // With Big's two extra copies the pool holds 27 rows.
  PoolRow big = t.add({.name = "Big", .cmc = 6, .wr = 0.6, .colors = "W"});
  t.add_copy(big);
  t.add_copy(big);
  NoPairRatings none;
  auto deck = suggest_deck(t.pool(), none, DeckRules{});
  ASSERT_TRUE(deck);
  auto big_row = std::find_if(deck->main.begin(), deck->main.end(),
                              [&](const DeckRow& r) { return t.name(r.kept) == "Big"; });
  ASSERT_NE(big_row, deck->main.end());
  EXPECT_EQ(big_row->count, 2);
  for (const DeckRow& r : deck->side) EXPECT_NE(t.name(r.kept), "Big");
  // Two copies of Big reach the main deck. The third copy is in neither list, because the
  // sideboard skips every name in the main deck, so the total stays below 27.
  EXPECT_LT(copies_in(deck->main) + copies_in(deck->side), 27);
  EXPECT_EQ(deck->main_count, copies_in(deck->main));
  EXPECT_EQ(deck->side_count, copies_in(deck->side));
  EXPECT_EQ(deck->main_count, 23);
}

// A white-black pool with a strong blue card of one blue symbol and a
// colorless answer that the build leaves out.
TEST(SuggestDeck, SplashThenInteractionFloor) {
  TestPool t;
  for (int i = 0; i < 13; ++i) {
    t.add({.name = "White " + std::to_string(i), .cmc = 1 + i % 6, .wr = 0.55 + 0.001 * i, .colors = "W",
           .mana_cost = "{1}{W}"});
  }
  for (int i = 0; i < 14; ++i) {
    t.add({.name = "Black " + std::to_string(i), .cmc = 1 + (i + 2) % 6, .wr = 0.53 + 0.001 * i,
           .colors = "B", .mana_cost = "{B}"});
  }
  // The two auras count as no answer, since the note swaps in Trinket, which has a lower win rate.
  // The colorless Trinket, at mana value 2 with IWD 0.03, is the only answer in the pool.
  t.add({.name = "Aura A", .cmc = 2, .creature = false, .wr = 0.60, .colors = "W", .mana_cost = "{W}"});
  t.add({.name = "Aura B", .cmc = 2, .creature = false, .wr = 0.60, .colors = "W", .mana_cost = "{W}"});
  t.add({.name = "Trinket", .cmc = 2, .creature = false, .wr = 0.50, .colors = "", .mana_cost = "{2}",
         .iwd = 0.03});
  // Blue Bomb needs a single blue symbol and has the highest win rate, which makes it the splash.
  // Red Dud stays off-color and ends in the sideboard.
  t.add({.name = "Blue Bomb", .cmc = 3, .wr = 0.70, .colors = "U", .mana_cost = "{2}{U}"});
  t.add({.name = "Red Dud", .cmc = 3, .wr = 0.40, .colors = "R", .mana_cost = "{R}{R}"});
  NoPairRatings none;
  auto deck = suggest_deck(t.pool(), none, DeckRules{});
  ASSERT_TRUE(deck);
  EXPECT_EQ(deck->colors, "WUB");
  ASSERT_TRUE(deck->has_splash);
  EXPECT_EQ(deck->splash_color, "U");
  EXPECT_EQ(t.names(deck->splash_cards), std::vector<std::string>{"Blue Bomb"});
  EXPECT_EQ(copies_in(deck->main), 23);
  // Trinket is the only spare answer, so exactly one swap happens. The deck stays below the target
  // of 3 without a shortfall note, because that note appears only when there are no spares at all.
  EXPECT_EQ(deck->interaction_count, 1);
  // The weakest creature left after the splash makes way for the answer.
  EXPECT_EQ(deck->notes, std::vector<std::string>{"swapped Black 5 (0.54 WR) for Trinket (interaction, 0.50 WR, "
                                                  "IWD +0.030) to hit interaction floor"});
  // The two main colors share 15 basics and the splash color gets 2, listed last.
  ASSERT_EQ(deck->lands.size(), 3u);
  EXPECT_EQ(deck->lands[0].color, "W");
  EXPECT_EQ(deck->lands[1].color, "B");
  EXPECT_EQ(deck->lands[0].count + deck->lands[1].count, 15);
  EXPECT_EQ(deck->lands[2].color, "U");
  EXPECT_EQ(deck->lands[2].count, 2);
  auto in_side = [&](const std::string& name) {
    return std::any_of(deck->side.begin(), deck->side.end(),
                       [&](const DeckRow& r) { return t.name(r.kept) == name; });
  };
  EXPECT_TRUE(in_side("Red Dud"));
  EXPECT_FALSE(in_side("Trinket"));
}

}  // namespace
}  // namespace qv::poolwright
