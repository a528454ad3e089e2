#include "api/log_age.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::api {
namespace {

TEST(NewestLogAge, WholeSecondsSinceTheNewestReadableLog) {
  const struct {
    std::vector<double> mtimes;
    double now;
    long long age;
  } cases[] = {
      {{}, 100, kNoLogAge},                 // no log found
      {{0, 0}, 100, kNoLogAge},             // no log's time could be read
      {{100}, 112.9, 12},                   // truncated, not rounded
      {{100.25}, 101.25, 1},
      {{50, 100, 70}, 130, 30},             // the newest counts, wherever it is listed
      {{0, 100}, 100.5, 0},                 // an unreadable time beside a readable one
      {{200}, 100, 0},                      // dated after now: never negative
  };
  for (const auto& c : cases) {
    int asked = 0;
    auto now = [&] {
      ++asked;
      return c.now;
    };
    EXPECT_EQ(newest_log_age_s(c.mtimes, now), c.age) << c.mtimes.size() << " logs, now " << c.now;
    EXPECT_EQ(asked, c.age == kNoLogAge ? 0 : 1) << "the clock is read only when there is an age to tell";
  }
}

}  // namespace
}  // namespace qv::api
