/*
 * Checks the land split on generated pools. White cards cost {1}{W}, blue ones cost {U}, and one
 * red card is always added that no case counts, since red is never a main color there.
 */
#include "poolwright/mana_base.h"

#include <gtest/gtest.h>

#include "poolwright/test_pool.h"

namespace qv::poolwright {
namespace {

using testing::TestPool;

std::string lands_text(const std::vector<LandShare>& lands) {
  std::string out;
  for (const LandShare& l : lands) out += l.color + std::to_string(l.count) + " ";
  return out;
}

// A main deck whose costs hold `w` white and `u` blue symbols, one per card.
std::string mana_base_of(int w, int u, const std::string& combo, const std::string& splash) {
  TestPool t;
  Rows main;
  for (int i = 0; i < w; ++i) main.push_back(t.add({.name = "W", .mana_cost = "{1}{W}"}));
  for (int i = 0; i < u; ++i) main.push_back(t.add({.name = "U", .mana_cost = "{U}"}));
  main.push_back(t.add({.name = "Splash", .mana_cost = "{R}"}));
  return lands_text(build_mana_base(combo, t.pool(), main, splash, DeckRules{}));
}

TEST(BuildManaBase, SharesLandsByManaSymbols) {
  struct Case {
    int w, u;
    std::string combo, splash, lands;
  };
  // With the default 17 lands and no symbols, UBG gives 17/3 lands each. That floors to 5, and the
  // two spare lands go to the first colors, giving U6 B6 G5.
  const Case cases[] = {
      {14, 9, "WU", "", "W10 U7 "},
      {14, 9, "WUR", "R", "W9 U6 R2 "},
      {10, 10, "WU", "", "W9 U8 "},
      {12, 0, "WU", "", "W17 "},
      // No symbol of any main color: the main colors share evenly.
      {0, 0, "WU", "", "W9 U8 "},
      {0, 0, "W", "", "W17 "},
      {0, 0, "WUR", "R", "W8 U7 R2 "},
      {0, 0, "UBG", "", "U6 B6 G5 "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mana_base_of(c.w, c.u, c.combo, c.splash), c.lands) << c.w << " " << c.u << " " << c.combo;
  }
}

TEST(BuildManaBase, MissingCostCountsAsNoSymbols) {
  TestPool t;
  // An empty cost holds no symbols, so B and R split the 17 lands evenly, with the odd land going
  // to the first color.
  Rows main = t.add_many(20, {.name = "Costless", .mana_cost = ""});
  EXPECT_EQ(lands_text(build_mana_base("BR", t.pool(), main, "", DeckRules{})), "B9 R8 ");
}

TEST(BuildManaBase, CostThatIsNotTextIsRefused) {
  TestPool t;
  Rows main = t.add_many(2, {.name = "Odd"});
  Pool pool = t.pool();
  // Only the second card's cost is marked as not text, and that alone makes the call throw.
  pool[1].mana_cost_is_text = false;
  EXPECT_THROW(build_mana_base("W", pool, main, "", DeckRules{}), BadCard);
}

}  // namespace
}  // namespace qv::poolwright
