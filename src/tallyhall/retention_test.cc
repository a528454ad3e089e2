#include "tallyhall/retention.h"

#include <gtest/gtest.h>

namespace qv::tallyhall {
namespace {

constexpr std::string_view kCutoff = "2025-06-01T00:00:00+00:00";

TEST(RetainedGames, KeepsTheCutoffAndDropsOlderOrUndatedGames) {
  std::vector<std::string_view> dates = {"2025-06-01T00:00:00+00:00", "2025-05-31T23:59:59.999999+00:00", "",
                                         "2026-01-01T00:00:00+00:00"};
  EXPECT_EQ(retained_games(dates, kCutoff, 5000), (std::vector<size_t>{0, 3}));
}

TEST(RetainedGames, LeavesOrderAloneAtTheCap) {
  std::vector<std::string_view> dates = {"2026-03-01T00:00:00+00:00", "2026-01-01T00:00:00+00:00",
                                         "2026-02-01T00:00:00+00:00"};
  EXPECT_EQ(retained_games(dates, kCutoff, 3), (std::vector<size_t>{0, 1, 2}));
}

TEST(RetainedGames, OverTheCapKeepsTheNewestSortedAndLaterAmongEqualDates) {
  std::vector<std::string_view> dates = {"2026-03-01T00:00:00+00:00", "2026-01-01T00:00:00+00:00",
                                         "2026-02-01T00:00:00+00:00", "2026-01-01T00:00:00+00:00"};
  EXPECT_EQ(retained_games(dates, kCutoff, 3), (std::vector<size_t>{3, 2, 0}));
  EXPECT_EQ(retained_games(dates, kCutoff, 0), (std::vector<size_t>{}));
}

}  // namespace
}  // namespace qv::tallyhall
