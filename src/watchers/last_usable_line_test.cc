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

}  // namespace
}  // namespace qv::watchers
