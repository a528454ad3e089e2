#include "watchers/last_usable_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::watchers {
namespace {

// Lines are numbers in a window; a line "is usable" when the case says so.
struct UsableCase {
  const char* what;
  std::vector<bool> usable;      // one per line of the kind, in window order
  std::optional<int> expected;   // the line resolved
  int checks;                    // how many lines were checked
};

TEST(LastUsableLine, FindsTheLastLineThatCanBeUsed) {
  const UsableCase cases[] = {
      {"no line", {}, std::nullopt, 0},
      {"the last line is usable: one check", {true, true, true}, 2, 1},
      {"falls back to an earlier line", {true, false, false}, 0, 3},
      {"none usable", {false, false}, std::nullopt, 2},
  };
  for (const UsableCase& c : cases) {
    LastUsableLine<int> lines;
    for (std::size_t i = 0; i < c.usable.size(); ++i)
      lines.seen(static_cast<int>(i), LineSpan{i * 10, i * 10 + 9, i * 10 + 10});
    int checks = 0;
    auto use = [&](const int& line) -> std::optional<int> {
      ++checks;
      return c.usable[static_cast<std::size_t>(line)] ? std::optional<int>(line) : std::nullopt;
    };
    auto rematch = [](const LineSpan& span) -> std::optional<int> { return static_cast<int>(span.begin / 10); };
    EXPECT_EQ(lines.resolve(use, rematch), c.expected) << c.what;
    EXPECT_EQ(checks, c.checks) << c.what;
  }
}

TEST(LastUsableLine, SkipsEarlierLinesThatNoLongerMatch) {
  LastUsableLine<int> lines;
  lines.seen(0, LineSpan{0, 9, 10});
  lines.seen(1, LineSpan{10, 19, 20});
  lines.seen(2, LineSpan{20, 29, 30});
  auto use = [](const int& line) -> std::optional<int> { return line == 2 ? std::nullopt : std::optional<int>(line); };
  auto rematch = [](const LineSpan& span) -> std::optional<int> {
    if (span.begin == 10) return std::nullopt;
    return static_cast<int>(span.begin / 10);
  };
  EXPECT_EQ(lines.resolve(use, rematch), 0);
}

// Lines noted unmatched are matched only when the resolution reaches them;
// one that turns out not to be of the kind is passed over.
TEST(LastUsableLine, MatchesUnmatchedLinesOnlyWhenReached) {
  struct Case {
    const char* what;
    std::vector<bool> matched;  // per line: seen with its match, or noted unmatched
    std::vector<bool> matches;  // per line: whether matching it succeeds
    std::vector<bool> usable;
    std::optional<int> expected;
    std::vector<int> rematched;
  };
  const Case cases[] = {
      {"the last unmatched line matches and is used", {true, false}, {true, true}, {true, true}, 1, {1}},
      {"unmatched lines that do not match are passed over", {true, false, false}, {true, false, false},
       {true, true, true}, 0, {2, 1, 0}},
      {"a matched last line needs no matching", {false, true}, {true, true}, {true, true}, 1, {}},
      {"only unmatched lines, none usable", {false, false}, {true, true}, {false, false}, std::nullopt, {1, 0}},
  };
  for (const Case& c : cases) {
    LastUsableLine<int> lines;
    for (std::size_t i = 0; i < c.matched.size(); ++i) {
      const LineSpan span{i * 10, i * 10 + 9, i * 10 + 10};
      if (c.matched[i]) {
        lines.seen(static_cast<int>(i), span);
      } else {
        lines.may_be(span);
      }
    }
    std::vector<int> rematched;
    auto rematch = [&](const LineSpan& span) -> std::optional<int> {
      const int line = static_cast<int>(span.begin / 10);
      rematched.push_back(line);
      return c.matches[static_cast<std::size_t>(line)] ? std::optional<int>(line) : std::nullopt;
    };
    auto use = [&](const int& line) -> std::optional<int> {
      return c.usable[static_cast<std::size_t>(line)] ? std::optional<int>(line) : std::nullopt;
    };
    EXPECT_EQ(lines.resolve(use, rematch), c.expected) << c.what;
    EXPECT_EQ(rematched, c.rematched) << c.what;
  }
}

}  // namespace
}  // namespace qv::watchers
