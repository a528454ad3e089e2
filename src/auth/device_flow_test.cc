/*
 * Checks both device-flow helpers against tables. Texts must match exactly: capitalised, padded or
 * unknown statuses stay pending. The time rows trace the arithmetic: 1180 − 1000.25 = 179.75
 * truncates to 179, half a second left gives 0, a past or NaN deadline gives 0, and a huge
 * deadline passes through unchanged.
 */
#include "auth/device_flow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qv::auth {
namespace {

TEST(ReadFlowAnswer, OnlyTheThreeFinalTextsEndAFlow) {
  const struct {
    std::string status;
    FlowAnswer want;
  } cases[] = {
      {"approved", FlowAnswer::kApproved}, {"denied", FlowAnswer::kDenied},
      {"expired", FlowAnswer::kExpired},   {"pending", FlowAnswer::kPending},
      {"slow_down", FlowAnswer::kPending}, {"", FlowAnswer::kPending},
      {"Approved", FlowAnswer::kPending},  {"approved ", FlowAnswer::kPending},
  };
  for (const auto& c : cases) EXPECT_EQ(read_flow_answer(c.status), c.want) << c.status;
}

TEST(WholeSecondsLeft, TruncatesTowardZeroAndNeverGoesBelowZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double deadline, now, want;
  } cases[] = {
      {1180.0, 1000.0, 180}, {1180.0, 1000.25, 179}, {1000.5, 1000.0, 0},
      {1000.0, 1000.0, 0},   {999.0, 1000.0, 0},     {0.0, 1000.0, 0},
      {nan, 1000.0, 0},      {1e300, 0.0, 1e300},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whole_seconds_left(c.deadline, c.now), c.want) << c.deadline << " - " << c.now;
  }
}

}  // namespace
}  // namespace qv::auth
