/*
 * Checks the back-off rules against fixed tables: doubling up to the ceiling, the floor and
 * overflow guards, the reset on success with a lazily read ceiling, and a wait measured from the
 * attempt's start.
 */
#include "telemetry/retry_backoff.h"

#include <gtest/gtest.h>

#include <vector>

#include "telemetry/collector_defaults.h"

namespace qv::telemetry {
namespace {

TEST(NextRetryDelay, DoublesFromSixtyToTheCeilingAndStaysThere) {
  std::vector<long long> delays;
  long long delay = 0;
  // Each result is fed back as the delay in force, starting from 0, so seven failures in a row are
  // traced up to the ceiling.
  for (int failure = 0; failure < 7; ++failure) delays.push_back(delay = next_retry_delay(delay, kMaxRetryDelayS));
  EXPECT_EQ(delays, (std::vector<long long>{60, 120, 240, 480, 600, 600, 600}));
}

TEST(NextRetryDelay, NeverGoesBelowSixtyAndNeverOverflows) {
  struct Case {
    long long current, ceiling, expected;
  };
  // With ceiling 601, half is 300, so 300 doubles to 600, while 301 is past half and jumps to 601.
  // The last case takes that branch instead of multiplying, which would overflow.
  const Case cases[] = {
      {0, 10, 60},       // a ceiling below the first delay
      {-10, 600, 60},    // a nonsense delay in force
      {300, 601, 600},   // an odd ceiling
      {301, 601, 601},
      {9'000'000'000'000'000'000, 9'100'000'000'000'000'000, 9'100'000'000'000'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_retry_delay(c.current, c.ceiling), c.expected) << c.current << " / " << c.ceiling;
  }
}

TEST(RetryDelayAfter, OneSuccessClearsTheBackOffAndAFailureLengthensIt) {
  struct Case {
    bool sent;
    long long current, expected;
  };
  const Case cases[] = {
      {true, 0, 0},      {true, 600, 0},  // a success clears any back-off
      {false, 0, 60},    {false, 60, 120},
      {false, 480, 600}, {false, 600, 600},
  };
  for (const Case& c : cases) {
    // A fresh counter for each case, captured by reference, lets the check below count the calls
    // made inside retry_delay_after.
    int ceiling_reads = 0;
    auto ceiling = [&] {
      ++ceiling_reads;
      return kMaxRetryDelayS;
    };
    EXPECT_EQ(retry_delay_after(c.sent, c.current, ceiling), c.expected)
        << (c.sent ? "sent" : "failed") << " with " << c.current << " in force";
    EXPECT_EQ(ceiling_reads, c.sent ? 0 : 1) << "the ceiling is read only after a failure";
  }
}

TEST(RetryPending, WaitsOnlyWhileTheDelayRunsFromTheAttemptsStart) {
  struct Case {
    long long delay;
    double last, now;
    bool pending;
  };
  const Case cases[] = {
      {0, 1000.0, 1000.0, false},  // no back-off
      {60, 1000.0, 1030.0, true},
      {60, 1000.0, 1059.9, true},
      {60, 1000.0, 1060.0, false},  // the delay has passed exactly
      {60, 0.0, 1000.0, false},     // no attempt yet
  };
  for (const Case& c : cases) {
    EXPECT_EQ(retry_pending(c.delay, c.last, c.now), c.pending) << c.delay << " " << c.last << " " << c.now;
  }
}

}  // namespace
}  // namespace qv::telemetry
