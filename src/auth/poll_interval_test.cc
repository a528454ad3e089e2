/*
 * Checks each interval rule case by case, then that both paths agree and respect the floor.
 */
#include "auth/poll_interval.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace qv::auth {
namespace {

// LLONG_MIN and LLONG_MAX check that the clamp holds at both extremes of the type.
TEST(InitPollInterval, WholeSecondsBelowOneAreRaisedToOne) {
  const struct {
    long long whole_seconds, want;
  } cases[] = {
      {5, 5}, {1, 1}, {2, 2}, {86400, 86400}, {0, 1}, {-3, 1}, {LLONG_MIN, 1}, {LLONG_MAX, LLONG_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(init_poll_interval(c.whole_seconds), c.want) << c.whole_seconds;
}

TEST(StatusPollInterval, OnlyFiniteNumbersOfAtLeastOneCount) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double asked;
    std::optional<double> want;
  } cases[] = {
      {10, 10.0}, {1, 1.0}, {2.9, 2.0}, {1.0001, 1.0}, {0.5, std::nullopt}, {0, std::nullopt},
      {-3, std::nullopt}, {inf, std::nullopt}, {std::nan(""), std::nullopt},
  };
  // EXPECT_EQ compares optionals directly: nullopt equals only nullopt, and engaged values compare
  // by value.
  for (const auto& c : cases) EXPECT_EQ(status_poll_interval(c.asked), c.want) << c.asked;
}

// Whatever either answer asks, the interval the poller waits is whole seconds
// and never below the floor.
TEST(PollInterval, NeitherPathGoesBelowTheFloor) {
  for (double asked : {-1e9, -3.0, 0.0, 0.5, 0.999, 1.0, 1.5, 2.9, 10.0, 1e9}) {
    // Truncates first, as init_poll_interval expects whole seconds, so both paths see the same
    // number.
    long long from_init = init_poll_interval(static_cast<long long>(std::trunc(asked)));
    EXPECT_GE(from_init, kMinPollIntervalS) << asked;
    if (std::optional<double> from_status = status_poll_interval(asked)) {
      EXPECT_GE(*from_status, kMinPollIntervalS) << asked;
      // For accepted inputs (1.0 and up) clamping never applies, so both paths must give the same
      // value, e.g. 2.9 gives 2.
      EXPECT_EQ(*from_status, static_cast<double>(from_init)) << asked;
    }
  }
}

}  // namespace
}  // namespace qv::auth
