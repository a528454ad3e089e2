/*
 * Tests the combo ordering and splash selection: which cards qualify, when a color stops taking
 * cards, how gains are summed and scored, and how ties and pair ratings decide the color.
 */
#include "poolwright/splash.h"

#include <gtest/gtest.h>

#include "poolwright/mana_base.h"
#include "poolwright/test_pool.h"

namespace qv::poolwright {
namespace {

using testing::CardSpec;
using testing::MapPairRatings;
using testing::TestPool;

// Duplicate letters drop out, and an empty combo stays empty. A lower-case letter or a letter
// outside the five colors throws.
TEST(CanonicalizeCombo, WritesLettersInColorWheelOrder) {
  const std::pair<std::string, std::string> cases[] = {
      {"RW", "WR"}, {"WUW", "WU"}, {"", ""}, {"GW", "WG"}, {"GRBUW", "WUBRG"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(canonicalize_combo(in), out) << in;
  EXPECT_THROW(canonicalize_combo("w"), BadColor);
  EXPECT_THROW(canonicalize_combo("WC"), BadColor);
}

// A white deck whose weakest card has a win rate of 0.50, then 0.52.
struct WhiteDeck {
  TestPool t;
  Rows main;
  Rows all;
  // The main deck holds 12 cards. `all` starts as a copy of it, so try_splash must skip every main
  // card it meets there.
  WhiteDeck() {
    main.push_back(t.add({.name = "Weakest", .wr = 0.50, .colors = "W", .mana_cost = "{W}"}));
    main.push_back(t.add({.name = "Second", .wr = 0.52, .colors = "W", .mana_cost = "{1}{W}"}));
    for (int i = 0; i < 10; ++i) {
      main.push_back(t.add({.name = "White " + std::to_string(i), .wr = 0.56, .colors = "W",
                            .mana_cost = "{W}{W}"}));
    }
    all = main;
  }
  // Offered cards go only into `all`, never into the main deck.
  void offer(const CardSpec& facts) { all.push_back(t.add(facts)); }
  std::optional<Splash> splash(PairRatingSource& source) {
    // The net gains these tests expect take the default rules' cost as 0.03 per card.
    return try_splash(t.pool(), "W", main, all, source, DeckRules{});
  }
  std::optional<Splash> splash() {
    NoPairRatings none;
    return splash(none);
  }
};

// The gains of the cards taken are added as the interpreter's sum() adds
// them; three cards a color make the two orders of adding differ.
TEST(TrySplash, GainsAreSummedAsTheRunningInterpreterDoes) {
  const std::pair<bool, double> cases[] = {{false, 1.3385}, {true, 1.3384999999999998}};
  for (const auto& [compensated, gain_total] : cases) {
    TestPool t;
    Rows main;
    // These cards take the default color W and the generated cost "{W}".
    for (double wr : {0.3062, 0.3603, 0.4731}) main.push_back(t.add({.name = "Weak", .wr = wr}));
    for (int i = 0; i < 10; ++i) main.push_back(t.add({.name = "Strong", .wr = 0.95}));
    Rows all = main;
    for (double wr : {0.9015, 0.8375, 0.7391}) {
      all.push_back(t.add({.name = "Blue", .wr = wr, .colors = "U", .mana_cost = "{U}"}));
    }
    DeckRules rules;
    // A limit of three lets all three blue cards replace the three weak ones, and each gain clears
    // 0.03.
    rules.max_splash_cards = 3;
    rules.compensated_sum = compensated;
    NoPairRatings none;
    auto splash = try_splash(t.pool(), "W", main, all, none, rules);
    ASSERT_TRUE(splash);
    ASSERT_EQ(splash->splash_cards.size(), 3u);
    EXPECT_EQ(splash->net_gain, gain_total - 0.03 * 3) << compensated;
  }
}

TEST(TrySplash, StrongCardOfOneFurtherPipIsTaken) {
  WhiteDeck d;
  d.offer({.name = "Blue Bomb", .wr = 0.60, .colors = "U", .mana_cost = "{2}{U}"});
  auto splash = d.splash();
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->combo, "WU");
  EXPECT_EQ(splash->splash_color, "U");
  EXPECT_EQ(d.t.names(splash->splash_cards), std::vector<std::string>{"Blue Bomb"});
  // Weakest, which sat at the front, is removed, so Second moves to the front and the bomb joins
  // at the back, leaving the size unchanged.
  EXPECT_EQ(d.t.name(splash->main_picks.back()), "Blue Bomb");
  EXPECT_EQ(splash->main_picks.size(), d.main.size());
  EXPECT_EQ(d.t.name(splash->main_picks.front()), "Second");
  // 0.60 replaces 0.50, and the cost of 0.03 is subtracted, giving 0.07.
  EXPECT_DOUBLE_EQ(splash->net_gain, (0.60 - 0.50) - 0.03);
  // The splash color is passed to the mana base builder, which is expected to give 15 W lands and
  // 2 U lands.
  auto lands = build_mana_base(splash->combo, d.t.pool(), splash->main_picks, "U", DeckRules{});
  ASSERT_EQ(lands.size(), 2u);
  EXPECT_EQ(lands[0].color, "W");
  EXPECT_EQ(lands[0].count, 15);
  EXPECT_EQ(lands[1].color, "U");
  EXPECT_EQ(lands[1].count, 2);
}

TEST(TrySplash, CardsThatCannotBeSplashed) {
  // The three cards fail for different reasons: one has two symbols of the new color, one brings
  // two new colors, and one brings no new color.
  const CardSpec never[] = {
      {.name = "Two Pips", .wr = 0.7, .colors = "U", .mana_cost = "{U}{U}"},
      {.name = "Two New Colors", .wr = 0.7, .colors = "UR", .mana_cost = "{U}{R}"},
      {.name = "Colorless", .wr = 0.7, .colors = "", .mana_cost = "{3}"},
  };
  for (const CardSpec& facts : never) {
    WhiteDeck d;
    d.offer(facts);
    EXPECT_FALSE(d.splash()) << facts.name;
  }
}

TEST(TrySplash, GoldCardSharingADeckColorIsACandidate) {
  TestPool t;
  Rows main = t.add_many(5, {.name = "Orzhov", .wr = 0.5, .colors = "B", .mana_cost = "{B}"});
  Rows all = main;
  // W is already in the deck, so only U counts as new, and the combo is written back in color
  // order as "WUB".
  all.push_back(t.add({.name = "Azorius", .wr = 0.6, .colors = "WU", .mana_cost = "{W}{U}"}));
  NoPairRatings none;
  auto splash = try_splash(t.pool(), "WB", main, all, none, DeckRules{});
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->splash_color, "U");
  EXPECT_EQ(splash->combo, "WUB");
}

TEST(TrySplash, GainOfThreePointsOrLessStopsTheColor) {
  TestPool t;
  Rows main = t.add_many(3, {.name = "Main", .wr = 0.55, .colors = "W", .mana_cost = "{W}"});
  Rows all = main;
  // Close gains only 0.025, which stops blue, and Weaker is never reached.
  all.push_back(t.add({.name = "Close", .wr = 0.575, .colors = "U", .mana_cost = "{U}"}));
  all.push_back(t.add({.name = "Weaker", .wr = 0.57, .colors = "U", .mana_cost = "{U}"}));
  NoPairRatings none;
  EXPECT_FALSE(try_splash(t.pool(), "W", main, all, none, DeckRules{}));
}

TEST(TrySplash, TwoCandidatesReplaceTheTwoWeakest) {
  WhiteDeck d;
  d.offer({.name = "Blue A", .wr = 0.62, .colors = "U", .mana_cost = "{U}"});
  d.offer({.name = "Blue B", .wr = 0.60, .colors = "U", .mana_cost = "{U}"});
  // Blue C needs two blue symbols and is never a candidate.
  d.offer({.name = "Blue C", .wr = 0.65, .colors = "U", .mana_cost = "{U}{U}"});
  auto splash = d.splash();
  ASSERT_TRUE(splash);
  EXPECT_EQ(d.t.names(splash->splash_cards), (std::vector<std::string>{"Blue A", "Blue B"}));
  EXPECT_EQ(splash->main_picks.size(), d.main.size());
  EXPECT_DOUBLE_EQ(splash->net_gain, ((0.62 - 0.50) + (0.60 - 0.52)) - 0.03 * 2);
}

TEST(TrySplash, SecondCopyOfTheTopCandidateIsNotTaken) {
  WhiteDeck d;
  PoolRow top = d.t.add({.name = "Blue A", .wr = 0.62, .colors = "U", .mana_cost = "{U}"});
  d.all.push_back(top);
  // The copy shares Blue A's cid and ranks second. It is skipped, but it still takes a place under
  // the default limit, so Blue B is never reached.
  d.all.push_back(d.t.add_copy(top));
  d.offer({.name = "Blue B", .wr = 0.60, .colors = "U", .mana_cost = "{U}"});
  auto splash = d.splash();
  ASSERT_TRUE(splash);
  EXPECT_EQ(d.t.names(splash->splash_cards), std::vector<std::string>{"Blue A"});
}

// Both colors net 0.07, and red is offered first.
TEST(TrySplash, EqualNetGainKeepsTheColorMetFirst) {
  WhiteDeck d;
  d.offer({.name = "Red", .wr = 0.60, .colors = "R", .mana_cost = "{R}"});
  d.offer({.name = "Blue", .wr = 0.60, .colors = "U", .mana_cost = "{U}"});
  auto splash = d.splash();
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->splash_color, "R");
  EXPECT_EQ(splash->combo, "WR");
}

TEST(TrySplash, HighestNetGainWins) {
  WhiteDeck d;
  d.offer({.name = "Red", .wr = 0.60, .colors = "R", .mana_cost = "{R}"});
  // Blue nets 0.08 against red's 0.07.
  d.offer({.name = "Blue", .wr = 0.61, .colors = "U", .mana_cost = "{U}"});
  EXPECT_EQ(d.splash()->splash_color, "U");
}

TEST(TrySplash, PairRatingsRerateCandidatesOfAOneColorDeck) {
  WhiteDeck d;
  // Blue's own rate gains only 0.02 over 0.50, so without pair ratings no card is taken.
  d.offer({.name = "Blue", .wr = 0.52, .colors = "U", .mana_cost = "{U}"});
  EXPECT_FALSE(d.splash());
  MapPairRatings pairs;
  // The "WU" table rates the card at 0.70, which clears the cost. The table index is 0 because it
  // is the first table handed out.
  pairs.set("WU", "Blue", {true, 0.70, 800});
  auto splash = d.splash(pairs);
  ASSERT_TRUE(splash);
  EXPECT_EQ(splash->splash_cards[0].wr, 0.70);
  EXPECT_EQ(splash->splash_cards[0].table, 0);
}

// With no main card left to replace, nothing is taken.
TEST(TrySplash, EmptyMainDeckGivesNoSplash) {
  TestPool t;
  Rows all;
  all.push_back(t.add({.name = "Blue", .wr = 0.9, .colors = "U", .mana_cost = "{U}"}));
  NoPairRatings none;
  EXPECT_FALSE(try_splash(t.pool(), "W", Rows{}, all, none, DeckRules{}));
}

}  // namespace
}  // namespace qv::poolwright
