/*
 * Tests the color tally and the color-letter helpers on small fixed cases. A tally is built letter
 * by letter, so its first-counted order is the order the cases write. canonical_pair is checked
 * for ties, tuned orders and too few letters. add_colors is checked for skipping characters
 * outside the allowed set, and the letter helpers for bits, sorting, filing of pairs and the full
 * list of choices.
 */
#include "common/colors.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace qv {
namespace {

// Adds the counts in the order they are listed, which sets the tie-break order each case relies
// on.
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
    // Spells out the tally in the failure message; std::to_string of a double gives six decimals,
    // as in "W2.000000 ".
    for (const auto& [l, n] : c.tally.entries()) counted += l + std::to_string(n) + " ";
    // For example, U1, R3, B3 gives R then B, and since B comes before R in W, U, B, R, G, the
    // pair is "BR".
    EXPECT_EQ(canonical_pair(c.tally, c.order), c.pair) << counted << "in order " << c.order;
  }
}

TEST(ColorTally, AddsOnlyAllowedLetters) {
  ColorTally t;
  // 'X' is not in the allowed set, so this counts W 2 and U 2; adding W 1 next brings W to 3.
  t.add_colors("WXU", kColorLetters, 2);
  t.add_colors("W", kColorLetters, 1);
  EXPECT_EQ(t.most_counted(), (std::vector<std::string>{"W", "U"}));
  // W was counted first, so it is entries()[0].
  EXPECT_EQ(t.entries()[0].second, 3);
}

TEST(ColorLetters, OnlyTheFiveLetters) {
  for (char c : std::string_view("WUBRG")) EXPECT_TRUE(is_color_letter(c)) << c;
  // Only the uppercase letters count, so lowercase 'w' and punctuation are rejected.
  for (char c : std::string_view("wCX {}")) EXPECT_FALSE(is_color_letter(c)) << c;
}

TEST(ColorLetters, BitsMarkEachLetterAndAnyOtherCharacter) {
  struct Case {
    const char* letters;
    uint32_t bits;
  } cases[] = {{"", 0}, {"W", 1}, {"GW", 17}, {"WUBRG", 31}, {"WW", 1}, {"Wx", 1 | kNotAColorBit},
               {"w", kNotAColorBit}};
  // Each repeat adds no new bit, so "WW" gives 1, as a single W does.
  for (const Case& c : cases) EXPECT_EQ(color_bits(c.letters), c.bits) << c.letters;
}

TEST(ColorLetters, InColorOrderSortsAndMergesOrNamesTheStrayCharacter) {
  struct Case {
    const char* letters;
    bool ok;
    const char* out;
    char stray;
  } cases[] = {{"GW", true, "WG", 0}, {"RBU", true, "UBR", 0}, {"WUW", true, "WU", 0}, {"", true, "", 0},
               {"WxG", false, "", 'x'}, {"u", false, "", 'u'}};
  for (const Case& c : cases) {
    std::string out;
    char stray = 0;
    EXPECT_EQ(in_color_order(c.letters, out, stray), c.ok) << c.letters;
    // Checked only on success, since a failure leaves `out` unwritten.
    if (c.ok) {
      EXPECT_EQ(out, c.out) << c.letters;
    }
    EXPECT_EQ(stray, c.stray) << c.letters;
  }
}

TEST(ColorLetters, PairsAreFiledInColorOrder) {
  EXPECT_EQ(color_pair("G", "W"), "WG");
  EXPECT_EQ(color_pair("U", "R"), "UR");
  EXPECT_EQ(color_pair("x", "B"), "Bx");  // a stray character goes last
  EXPECT_EQ(color_pair("x", "y"), "xy");
  // The tuned order "GW" puts G at 0, so G files first.
  EXPECT_EQ(color_pair("W", "G", "GW"), "GW");  // a tuned order
}

TEST(ColorLetters, SinglesThenPairs) {
  std::vector<std::string> want = {"W", "U", "B", "R", "G", "WU", "WB", "WR",
                                   "WG", "UB", "UR", "UG", "BR", "BG", "RG"};
  EXPECT_EQ(singles_and_pairs(), want);
}

}  // namespace
}  // namespace qv
