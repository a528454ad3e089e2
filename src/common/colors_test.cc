#include "common/colors.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace qv {
namespace {

ColorTally tally(std::initializer_list<std::pair<const char*, double>> counts) {
  ColorTally t;
  for (auto [l, n] : counts) t.add(l, n);
  return t;
}

TEST(CanonicalPair, TopTwoInColorOrder) {
  struct Case {
    ColorTally tally;
    std::string_view order;
    std::string pair;
  } cases[] = {
      {tally({{"W", 2}, {"U", 1}}), kColorLetters, "WU"},
      {tally({{"G", 5}, {"W", 5}, {"U", 1}}), kColorLetters, "WG"},  // a tie keeps both, first counted first
      {tally({{"U", 1}, {"R", 3}, {"B", 3}}), kColorLetters, "BR"},
      {tally({{"W", 2}, {"U", 1}}), "GRBUW", "UW"},
      {tally({{"B", 7}}), kColorLetters, ""},
      {tally({}), kColorLetters, ""},
  };
  for (const Case& c : cases) {
    std::string counted;
    for (const auto& [l, n] : c.tally.entries()) counted += l + std::to_string(n) + " ";
    EXPECT_EQ(canonical_pair(c.tally, c.order), c.pair) << counted << "in order " << c.order;
  }
}

TEST(ColorTally, AddsOnlyAllowedLetters) {
  ColorTally t;
  t.add_colors("WXU", kColorLetters, 2);
  t.add_colors("W", kColorLetters, 1);
  EXPECT_EQ(t.most_counted(), (std::vector<std::string>{"W", "U"}));
  EXPECT_EQ(t.entries()[0].second, 3);
}

TEST(ColorLetters, OnlyTheFiveLetters) {
  for (char c : std::string_view("WUBRG")) EXPECT_TRUE(is_color_letter(c)) << c;
  for (char c : std::string_view("wCX {}")) EXPECT_FALSE(is_color_letter(c)) << c;
}

}  // namespace
}  // namespace qv
