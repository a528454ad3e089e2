/*
 * Tests that format_utc writes the texts isoformat() would and that parse_utc reads each back to
 * the same microsecond. It checks parse_utc on offsets, "Z", a missing offset and a short
 * fraction. It checks refusal of malformed texts, and that the order of the texts follows the
 * order of the times.
 */
#include "common/time_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using std::chrono::microseconds;

struct TimeCase {
  long long micros;  // since the epoch
  const char* text;
};

TEST(TimeText, FormatsLikeIsoformat) {
  const TimeCase cases[] = {
      {0, "1970-01-01T00:00:00+00:00"},
      {1, "1970-01-01T00:00:00.000001+00:00"},
      {1767225599999999LL, "2025-12-31T23:59:59.999999+00:00"},
      {1709164800000000LL, "2024-02-29T00:00:00+00:00"},
      {1709164800500000LL, "2024-02-29T00:00:00.500000+00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_utc(UtcMicros{microseconds{c.micros}}), c.text) << c.micros;
    // Each formatted text must parse back to the exact microsecond count it came from.
    auto back = parse_utc(c.text);
    ASSERT_TRUE(back.has_value()) << c.text;
    EXPECT_EQ(back->time_since_epoch().count(), c.micros) << c.text;
  }
}

TEST(TimeText, ParsesOffsetsAndShortFractions) {
  const TimeCase cases[] = {
      {3600000000LL, "1970-01-01T02:00:00+01:00"},
      {3600000000LL, "1970-01-01T01:00:00Z"},
      {3600000000LL, "1970-01-01T01:00:00"},
      {3600500000LL, "1970-01-01T01:00:00.5"},
      {3600000000LL, "1970-01-01T00:30:00-00:30"},
  };
  for (const auto& c : cases) {
    auto t = parse_utc(c.text);
    ASSERT_TRUE(t.has_value()) << c.text;
    EXPECT_EQ(t->time_since_epoch().count(), c.micros) << c.text;
  }
}

TEST(TimeText, RefusesMalformedText) {
  // Each text fails one check: the calendar (February 30), the length (a date alone), the hour
  // (24), the fraction (none, or seven digits), the offset (no colon) or trailing text.
  for (const char* text : {"", "2024-02-30T00:00:00+00:00", "2024-01-01", "2024-01-01T24:00:00",
                           "2024-01-01T00:00:00.+00:00", "2024-01-01T00:00:00.1234567",
                           "2024-01-01T00:00:00+0000", "2024-01-01T00:00:00 junk"}) {
    EXPECT_FALSE(parse_utc(text).has_value()) << text;
  }
}

TEST(TimeText, TextOrderIsTimeOrder) {
  auto a = format_utc(UtcMicros{microseconds{1700000000000000LL}});
  auto b = format_utc(UtcMicros{microseconds{1700000000000001LL}});
  // The two stamps differ by one microsecond, the smallest step the text can show.
  EXPECT_LT(a, b);
}

}  // namespace
}  // namespace qv
