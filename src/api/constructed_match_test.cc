/*
 * Tests the 55-card cutoff, including both extremes of long long, and format detection by
 * substring: list order wins over title order, a name inside a longer word counts, and an accented
 * spelling does not match.
 */
#include "api/constructed_match.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace qv::api {
namespace {

TEST(ConstructedMain, FiftyFiveCardsOrMore) {
  const struct {
    long long cards;
    bool constructed;
  } cases[] = {
      {60, true}, {55, true}, {54, false}, {40, false}, {0, false}, {-60, false}, {LLONG_MAX, true}, {LLONG_MIN, false},
  };
  // The count is streamed so a failure shows which case broke.
  for (const auto& c : cases) EXPECT_EQ(is_constructed_main(c.cards), c.constructed) << c.cards;
}

TEST(FormatNamedInTitle, FirstFormatOfTheListThatTheTitleHoldsAnywhere) {
  const std::vector<std::string> known = {"standard", "pioneer", "modern", "legacy", "vintage", "pauper"};
  const struct {
    std::string title;
    std::optional<std::size_t> format;
  } cases[] = {
      {"magic: the gathering online - modern league", 2},
      {"pauper challenge", 5},
      {"premodern", 2},                     // a name inside a longer word counts
      {"legacy vs. standard", 0},           // the list's order, not the title's
      {"magic: the gathering online", std::nullopt},
      {"", std::nullopt},
      {"modérn", std::nullopt},
      {"pioneer\xE2\x80\x94league", 1},     // any text around the name
  };
  for (const auto& c : cases) EXPECT_EQ(format_named_in_title(c.title, known), c.format) << c.title;
}

TEST(FormatNamedInTitle, AnEmptyNameOccursInEveryTitleAndAnEmptyListInNone) {
  const std::vector<std::string> with_empty = {"modern", ""};
  // The scan fails on "modern" and stops at the empty name, which occurs everywhere; it even
  // matches an empty title, giving 1 in both calls.
  EXPECT_EQ(format_named_in_title("limited", with_empty), 1u);
  EXPECT_EQ(format_named_in_title("", with_empty), 1u);
  EXPECT_EQ(format_named_in_title("modern", {}), std::nullopt);
}

}  // namespace
}  // namespace qv::api
