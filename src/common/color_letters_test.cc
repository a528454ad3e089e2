/*
 * Checks the color-letter helpers against fixed tables: the bitmask of each letter and of stray
 * characters, sorting with merging of repeats, the filing of pairs under the default and a tuned
 * order, and the full list of singles and pairs.
 */
#include "common/color_letters.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(ColorLetters, BitsMarkEachLetterAndAnyOtherCharacter) {
  struct Case {
    const char* letters;
    uint32_t bits;
  } cases[] = {{"", 0}, {"W", 1}, {"GW", 17}, {"WUBRG", 31}, {"WW", 1}, {"Wx", 1 | kNotAColorBit},
               {"w", kNotAColorBit}};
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
    // `out` is checked only on success, since a failure returns before `out` is written.
    if (c.ok) EXPECT_EQ(out, c.out) << c.letters;
    EXPECT_EQ(stray, c.stray) << c.letters;
  }
}

TEST(ColorLetters, PairsAreFiledInColorOrder) {
  EXPECT_EQ(color_pair("G", "W"), "WG");
  EXPECT_EQ(color_pair("U", "R"), "UR");
  // "x" is not in the order, so its position is npos and "B" files first.
  EXPECT_EQ(color_pair("x", "B"), "Bx");  // a stray character goes last
  EXPECT_EQ(color_pair("x", "y"), "xy");
  // In the order "GW", G sits at 0 and W at 1, so the pair reads "GW".
  EXPECT_EQ(color_pair("W", "G", "GW"), "GW");  // a tuned order
}

TEST(ColorLetters, SinglesThenPairs) {
  // Five singles, then the ten pairs taken in order by index.
  std::vector<std::string> want = {"W", "U", "B", "R", "G", "WU", "WB", "WR",
                                   "WG", "UB", "UR", "UG", "BR", "BG", "RG"};
  EXPECT_EQ(singles_and_pairs(), want);
}

}  // namespace
}  // namespace qv
