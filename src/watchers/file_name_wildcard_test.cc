#include "watchers/file_name_wildcard.h"

#include <gtest/gtest.h>

namespace qv::watchers {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

TEST(FileNameWildcard, MatchesLikeFnmatch) {
  const MatchCase cases[] = {
      {"Match_GameLog_*.dat", "Match_GameLog_0a1b-2c.dat", true},
      {"Match_GameLog_*.dat", "Match_GameLog_.dat", true},
      {"Match_GameLog_*.dat", "match_gamelog_1.dat", false},  // case counts, as on POSIX
      {"Match_GameLog_*.dat", "Match_GameLog_1.dat.tmp", false},
      {"Match_GameLog_*.dat", "xMatch_GameLog_1.dat", false},
      {"*.dat", "a\nb.dat", true},                             // "*" crosses newlines
      {"?.dat", "\xc3\xa9.dat", true},                         // "?" is one character
      {"?.dat", "\xff.dat", true},                             // an undecodable byte too
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXcYb", false},
      {"a\\*", "a\\bc", true},                                 // no escapes
  };
  for (const auto& c : cases) {
    auto w = FileNameWildcard::parse(c.pattern);
    ASSERT_TRUE(w.has_value()) << c.pattern;
    EXPECT_EQ(w->matches(c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(FileNameWildcard, LeavesBracketsAndHiddenNamesToTheirRules) {
  EXPECT_FALSE(FileNameWildcard::parse("Match_[0-9].dat").has_value());
  EXPECT_FALSE(FileNameWildcard::parse("*.dat")->lists_hidden());
  EXPECT_TRUE(FileNameWildcard::parse(".*")->lists_hidden());
}

TEST(FileNameWildcard, DecodesNamesLikeSurrogateescape) {
  EXPECT_EQ(decode_file_name("a\xc3\xa9"), (std::u32string{U'a', 0xE9}));
  EXPECT_EQ(decode_file_name("\xe2\x80" "A"), (std::u32string{0xDCE2, 0xDC80, U'A'}));
  EXPECT_EQ(decode_file_name("\xed\xa0\x80"), (std::u32string{0xDCED, 0xDCA0, 0xDC80}));  // no surrogates
}

}  // namespace
}  // namespace qv::watchers
