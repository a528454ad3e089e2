/*
 * Tests the tailing limits at their edges, using the default limits and a fixed now, and checks
 * the stable oldest-first order.
 */
#include "watchers/tail_keeping.h"

#include <gtest/gtest.h>

namespace qv::watchers {
namespace {

constexpr double kNow = 100000.0;

TEST(TailKeeping, PicksUpLogsWrittenWithinTheDiscoveryWindow) {
  const TailLimits limits;
  // At exactly 120 s old a log is still fresh; a future mtime gives a negative age, which is
  // within the window.
  EXPECT_TRUE(is_freshly_written(kNow, kNow - 120, limits));
  EXPECT_FALSE(is_freshly_written(kNow, kNow - 120.001, limits));
  EXPECT_TRUE(is_freshly_written(kNow, kNow + 50, limits));  // a clock ahead of ours
}

struct TailedCase {
  const char* what;
  double mtime_age;
  std::optional<EndFlag> flag;
  std::optional<double> size_now;
  std::optional<double> opened_age;
  bool keep;
  bool clear_flag;
};

TEST(TailKeeping, JudgesTailedLogs) {
  const TailLimits limits;
  // Flagged at size 10000, so 11500 is exactly the resume limit and 11501 just past it.
  const EndFlag flag{kNow - 700, 10000};
  // Each limit is compared strictly, so a value exactly at it keeps the log: 28800 s open, 600 s
  // quiet.
  const TailedCase cases[] = {
      {"live, no flag", 5, std::nullopt, std::nullopt, 10, true, false},
      {"old file, no flag stays", 5000, std::nullopt, std::nullopt, 10, true, false},
      {"tail open exactly 8 h", 5, std::nullopt, std::nullopt, 28800, true, false},
      {"tail open longer than 8 h", 5, std::nullopt, std::nullopt, 28800.5, false, false},
      {"no opening time counts as now", 5, std::nullopt, std::nullopt, std::nullopt, true, false},
      {"ended, quiet exactly 600 s", 600, flag, 10000, 10, true, false},
      {"ended, quiet 601 s", 601, flag, 10000, 10, false, false},
      {"ended, grew exactly 1500 bytes, quiet", 601, flag, 11500, 10, false, false},
      {"ended, grew 1501 bytes: resumes", 601, flag, 11501, 10, true, true},
      {"ended, size unreadable: flag size stands in", 601, flag, std::nullopt, 10, false, false},
      {"resumed but tail too old", 601, flag, 11501, 30000, false, true},
  };
  // Ages become times before kNow; an absent opening age passes no opening time, which counts as
  // now.
  for (const auto& c : cases) {
    std::optional<double> opened;
    if (c.opened_age) opened = kNow - *c.opened_age;
    TailVerdict v = judge_tailed_log(kNow, kNow - c.mtime_age, c.flag, c.size_now, opened, limits);
    EXPECT_EQ(v.keep, c.keep) << c.what;
    EXPECT_EQ(v.clear_end_flag, c.clear_flag) << c.what;
  }
}

TEST(TailKeeping, OrdersOldestFirstAndKeepsTies) {
  // The unreadable time sorts as 0.0, first; the two 30.0 entries keep their given order, index 0
  // before 3.
  EXPECT_EQ(oldest_first({30.0, std::nullopt, 10.0, 30.0, 20.0}),
            (std::vector<std::size_t>{1, 2, 4, 0, 3}));
}

}  // namespace
}  // namespace qv::watchers
