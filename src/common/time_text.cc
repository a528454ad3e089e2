/*
 * Writes and reads the UTC time stamps, held as microseconds since the epoch, through the C++20
 * calendar types. parse_utc reads back every text format_utc writes. It also takes "Z", other
 * offsets, a space for the 'T' and shorter fractions. read_fixed_digits does all its digit
 * reading.
 */
#include "common/time_text.h"

#include <cstdio>

namespace qv {

bool read_fixed_digits(std::string_view text, size_t pos, size_t count, int& out) {
  // The range is checked before any digit is read, so a text too short leaves out untouched.
  if (pos + count > text.size()) return false;
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

std::string format_utc(UtcMicros t) {
  using namespace std::chrono;
  // floor, not truncation: a time before the epoch lands on the day it falls in, so t - day is
  // never negative.
  auto day = floor<days>(t);
  year_month_day ymd{day};
  hh_mm_ss<microseconds> tod{t - day};
  char buf[64];
  long micros = static_cast<long>(tod.subseconds().count());
  int n;
  // The fraction is left out when zero, as isoformat() does, and otherwise is always six digits:
  // 500000 µs gives ".500000".
  if (micros == 0) {
    n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02ld:%02ld:%02ld+00:00",
                      static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), static_cast<long>(tod.hours().count()),
                      static_cast<long>(tod.minutes().count()),
                      static_cast<long>(tod.seconds().count()));
  } else {
    n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%06ld+00:00",
                      static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                      static_cast<unsigned>(ymd.day()), static_cast<long>(tod.hours().count()),
                      static_cast<long>(tod.minutes().count()),
                      static_cast<long>(tod.seconds().count()), micros);
  }
  return std::string(buf, static_cast<size_t>(n));
}

UtcMicros utc_now() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

std::optional<UtcMicros> parse_utc(std::string_view text) {
  using namespace std::chrono;
  int y, mo, d, h, mi, s;
  // The separators sit at fixed places, so a text with a one-digit month or day fails here before
  // any digit is read.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':')
    return std::nullopt;
  if (!read_fixed_digits(text, 0, 4, y) || !read_fixed_digits(text, 5, 2, mo) || !read_fixed_digits(text, 8, 2, d) ||
      !read_fixed_digits(text, 11, 2, h) || !read_fixed_digits(text, 14, 2, mi) || !read_fixed_digits(text, 17, 2, s))
    return std::nullopt;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() refuses a day the month lacks, such as February 30; an hour of 24 and a leap second of 60
  // are refused as well.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return std::nullopt;

  size_t pos = 19;
  long micros = 0;
  if (pos < text.size() && text[pos] == '.') {
    size_t start = ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    size_t digits = pos - start;
    // ".+00:00" has no digit and ".1234567" has seven, so both are refused.
    if (digits == 0 || digits > 6) return std::nullopt;
    int frac;
    // The result needs no check: the scan above has just found these digits.
    read_fixed_digits(text, start, digits, frac);
    micros = frac;
    // A short fraction is scaled to microseconds: ".5" reads 5, then five rounds of ×10 give
    // 500000.
    for (size_t i = digits; i < 6; ++i) micros *= 10;
  }
  long offset_minutes = 0;
  if (pos < text.size()) {
    // "Z" counts only as the last character; anything after it is refused.
    if (text[pos] == 'Z' && pos + 1 == text.size()) {
      pos += 1;
    } else if ((text[pos] == '+' || text[pos] == '-') && pos + 6 == text.size() && text[pos + 3] == ':') {
      int oh, om;
      if (!read_fixed_digits(text, pos + 1, 2, oh) || !read_fixed_digits(text, pos + 4, 2, om) || oh > 23 || om > 59)
        return std::nullopt;
      // "-00:30" gives -30 minutes, and subtracting that below adds half an hour: "00:30:00-00:30"
      // is 01:00:00 UTC.
      offset_minutes = (text[pos] == '+' ? 1 : -1) * (oh * 60L + om);
      pos += 6;
    } else {
      return std::nullopt;
    }
  }
  if (pos != text.size()) return std::nullopt;
  // The text's local clock time less its offset is the UTC instant.
  return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros} -
         minutes{offset_minutes};
}

}  // namespace qv
