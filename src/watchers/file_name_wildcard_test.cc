#include "watchers/file_name_wildcard.h"

#include <gtest/gtest.h>

#include <span>

namespace qv::watchers {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

void expect_matches(std::span<const MatchCase> cases) {
  for (const auto& c : cases) {
    auto w = FileNameWildcard::parse(c.pattern);
    ASSERT_TRUE(w.has_value()) << c.pattern;
    EXPECT_EQ(w->matches(c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(FileNameWildcard, MatchesLikeFnmatch) {
  const MatchCase cases[] = {
      {"Match_GameLog_*.dat", "Match_GameLog_0a1b-2c.dat", true},
      {"Match_GameLog_*.dat", "Match_GameLog_.dat", true},
      {"Match_GameLog_*.dat", "Match_GameLog_1.dat.tmp", false},
      {"Match_GameLog_*.dat", "xMatch_GameLog_1.dat", false},
      {"*.dat", "a\nb.dat", true},                             // "*" crosses newlines
      {"?.dat", "\xc3\xa9.dat", true},                         // "?" is one character
      {"?.dat", "\xff.dat", true},                             // an undecodable byte too
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXcYb", false},
      {"a\\*", "a\\bc", true},                                 // no escapes
  };
  expect_matches(cases);
}

// Windows compares the lower case of both sides, as the interpreter's glob
// does there; elsewhere case counts.
TEST(FileNameWildcard, CaseCountsOnlyOffWindows) {
#ifdef _WIN32
  constexpr bool kCaseBlind = true;
#else
  constexpr bool kCaseBlind = false;
#endif
  const MatchCase cases[] = {
      {"Match_GameLog_*.dat", "match_gamelog_1.dat", kCaseBlind},
      {"Match_GameLog_*.dat", "match_gamelog_1.DAT", kCaseBlind},
      {"Match_GameLog_*.dat", "MATCH_GAMELOG_1.DAT", kCaseBlind},
      {"MATCH_GAMELOG_*.DAT", "Match_GameLog_1.dat", kCaseBlind},
      {"Match_GameLog_?.dat", "match_gamelog_X.dat", kCaseBlind},     // the middle folds too
      {"Match_GameLog_X.dat", "Match_GameLog_x.dat", kCaseBlind},     // no wildcard at all
      {"\xc3\x89*.dat", "\xc3\xa9t\xc3\xa9.dat", kCaseBlind},           // "É" against "é"
      {"*\xc3\xa9.dat", "Match_\xc3\x89.DAT", kCaseBlind},               // non-ASCII name, ASCII ends
      {"Match_*.dat", "match_\xc3\x89.dat", kCaseBlind},
      {"\xce\xa3*", "\xcf\x83.dat", kCaseBlind},                         // "Σ" against "σ"
      {"\xf0\x9f\x82\xa1*.dat", "\xf0\x9f\x82\xa1.DAT", kCaseBlind},      // two UTF-16 units survive the fold
      {"Match_*.dat", "MATCH_\xff\xc3\x89.DAT", kCaseBlind},              // so does an undecodable byte
      {"Match_GameLog_*.dat", "Match_GameLog_1.dat", true},
      {"Match_GameLog_*.dat", "Match_GameLog_1.dax", false},           // folding makes no other letter equal
      {"*\xc3\xa9.dat", "Match_\xc3\xa8.DAT", false},
  };
  expect_matches(cases);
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
