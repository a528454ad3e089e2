#include "tallyhall/repeat_reports.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::tallyhall {
namespace {

struct Ids {
  std::optional<std::string> match;
  std::optional<int> index;
};

TEST(RepeatReports, OnlyAReportNamingBothIdsOfAStoredGameIsARepeat) {
  const std::vector<Ids> stored = {{"m1", 1}, {"m1", 2}, {"", 0}, {std::nullopt, 3}};
  struct Case {
    Ids report;
    bool repeat;
  } cases[] = {
      {{"m1", 1}, true}, {{"m1", 2}, true}, {{"", 0}, true},  // an empty id and index 0 still count
      {{"m1", 3}, false}, {{"m2", 1}, false},
      {{std::nullopt, 3}, false},  // without a match id nothing is recognised
      {{"m1", std::nullopt}, false},
  };
  for (const Case& c : cases) {
    bool names_both = c.report.match && c.report.index;
    bool got = is_repeat_report(names_both, stored, [&](const Ids& game) {
      return game.match == c.report.match && game.index == c.report.index;
    });
    EXPECT_EQ(got, c.repeat) << c.report.match.value_or("<none>") << "/" << c.report.index.value_or(-1);
  }
}

TEST(RepeatReports, TheScanStopsAtTheFirstRepeat) {
  const std::vector<int> stored = {5, 7, 7, 9};
  std::vector<int> asked;
  EXPECT_TRUE(is_repeat_report(true, stored, [&](int game) {
    asked.push_back(game);
    return game == 7;
  }));
  EXPECT_EQ(asked, (std::vector<int>{5, 7}));
  asked.clear();
  EXPECT_FALSE(is_repeat_report(false, stored, [&](int game) {
    asked.push_back(game);
    return true;
  }));
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace qv::tallyhall
