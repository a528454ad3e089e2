/*
 * Checks the window cutoffs, the date filter, the retention cutoff and calendar-day parsing
 * against fixed instants. Each table case reports its input when it fails.
 */
#include "tallyhall/time_windows.h"

#include <gtest/gtest.h>

namespace qv::tallyhall {
namespace {

using namespace std::chrono;

// Parses a fixture time text. Every fixture here is a valid text, so the optional is dereferenced
// directly.
UtcMicros at(std::string_view text) { return *parse_utc(text); }

TEST(WindowCutoff, NamesTheStartOfEachWindow) {
  // The trailing microsecond shows that the day windows keep the fraction while "year" snaps to
  // midnight.
  const UtcMicros now = at("2026-07-15T10:20:30.000005+00:00");
  struct Case {
    std::string window;
    std::optional<std::string> want;
  } cases[] = {
      {"year", "2026-01-01T00:00:00+00:00"},
      {"30d", "2026-06-15T10:20:30.000005+00:00"},
      {"14d", "2026-07-01T10:20:30.000005+00:00"},
      {"7d", "2026-07-08T10:20:30.000005+00:00"},
      {"all", std::nullopt},
      {"month", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(window_cutoff(c.window, now), c.want) << c.window;
}

TEST(DatedSince, KeepsTheCutoffItselfAndDropsMissingDates) {
  std::vector<std::string_view> dates = {"2026-01-01T00:00:00+00:00", "2025-12-31T23:59:59.999999+00:00", "",
                                         "2026-03-01T00:00:00+00:00"};
  // Index 1 is one microsecond before the cutoff and index 2 has no date, so only 0 (equal to the
  // cutoff) and 3 remain.
  EXPECT_EQ(dated_since(dates, "2026-01-01T00:00:00+00:00"), (std::vector<size_t>{0, 3}));
}

TEST(CutoffBefore, CountsBackToTheMicrosecond) {
  // Counting 365 days back from 2026-03-01 lands on 2025-03-01, because that span holds no 29
  // February. The .5 second prints as six digits.
  EXPECT_EQ(cutoff_before(at("2026-03-01T00:00:00.5+00:00"), days{365}), "2025-03-01T00:00:00.500000+00:00");
}

// The first case is 1 March 23:00 UTC yet expects 2 March, which shows there is no conversion to
// UTC. "+2" fails because the offset needs two hour digits.
TEST(CalendarDay, ReadsTheDayInTheTextsOwnOffset) {
  struct Case {
    std::string text;
    std::optional<year_month_day> want;
  } cases[] = {
      {"2026-03-02T01:00:00+02:00", 2026y / March / 2},
      {"2026-03-01T23:30:00.123456+00:00", 2026y / March / 1},
      {"2026-03-01T23:30:00Z", 2026y / March / 1},
      {"2026-03-01", 2026y / March / 1},
      {"2026-03-01T23:30", 2026y / March / 1},
      {"2026-03-01 23", 2026y / March / 1},
      {"2026-03-01T23:30:00-0530", 2026y / March / 1},
      {"2026-03-01T23:30:00.1234567+05:30:15.5", 2026y / March / 1},
      {"2026-02-30", std::nullopt},
      {"2026-03-01T24:00", std::nullopt},
      {"2026-03-01T23:30:00+2", std::nullopt},
      {"yesterday", std::nullopt},
      {"2026-03-01T", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(calendar_day(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace qv::tallyhall
