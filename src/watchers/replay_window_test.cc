#include "watchers/replay_window.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::watchers {
namespace {

TEST(ReplayWindow, StartsAtMostTheWindowBeforeTheEnd) {
  const struct {
    std::int64_t size, start;
  } cases[] = {{0, 0}, {1, 0}, {kReplayWindowBytes, 0}, {kReplayWindowBytes + 1, 1}, {50000000, 34000000}};
  for (const auto& c : cases) EXPECT_EQ(replay_window_start(c.size), c.start) << "size " << c.size;
}

TEST(ReplayWindow, LeavesAnUnfinishedLastLineToTheTail) {
  const struct {
    std::string window;
    std::int64_t start;
    std::size_t length;
  } cases[] = {
      {"", 0, 0},
      {"a\nb\n", 0, 4},
      {"a\nb\n", 7, 4},
      {"a\nbc", 0, 2},
      {"a\nbc", 7, 2},
      {"a\r\nb", 0, 3},
      {"a\r", 7, 2},               // a lone CR ends a line
      {"whole line unfinished", 0, 0},  // the log holds no line end yet
      {"mid-line, no end", 7, 16},      // where the line starts is not in the window
  };
  for (const auto& c : cases)
    EXPECT_EQ(replay_window_length(c.window, c.start), c.length) << "\"" << c.window << "\" from " << c.start;
}

}  // namespace
}  // namespace qv::watchers
