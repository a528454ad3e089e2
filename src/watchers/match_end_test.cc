/*
 * Checks the terminal-verb search with the module's default verbs and with replaced verb lists,
 * including empty, run-together and doubled-space forms.
 */
#include "watchers/match_end.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::watchers {
namespace {

TEST(MatchEnd, ATerminalVerbAnywhereInTheResultEndsTheMatch) {
  const std::vector<std::string_view> verbs(kTerminalEndVerbs.begin(), kTerminalEndVerbs.end());
  const struct {
    std::string lowered_result;
    bool ends;
  } cases[] = {
      {"bob has conceded", true},
      {"alice wins the game", true},
      {"alice loses the game", true},
      {"bob has lost the game", true},
      {"alice has lost the match", false},
      {"alice wins the game 2-1", true},
      {"winsthe game", false},
      {"", false},
      {"jos\xc3\xa9 has conceded", true},
  };
  for (const auto& c : cases) EXPECT_EQ(names_terminal_verb(c.lowered_result, verbs), c.ends) << c.lowered_result;
}

TEST(MatchEnd, ReplacedVerbsAreTheOnesLookedFor) {
  EXPECT_FALSE(names_terminal_verb("anything", {}));
  // An empty verb is found at offset 0 of any text, so it makes every result terminal.
  EXPECT_TRUE(names_terminal_verb("anything", {""}));
  EXPECT_TRUE(names_terminal_verb("game over", {"nothing", "over"}));
  // Matching is byte-exact: a verb with a doubled space misses the single-spaced result.
  EXPECT_FALSE(names_terminal_verb("has conceded", {"has  conceded"}));
}

}  // namespace
}  // namespace qv::watchers
