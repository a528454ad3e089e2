/*
 * Turns dashboard window names and retention spans into cutoff texts, filters date texts against a
 * cutoff by plain text comparison, and reads the calendar day out of a stored date text.
 * calendar_day runs a small cursor parser: read_number takes fixed-width digit fields, at peeks
 * one character, read_time_of_day takes the clock part, and read_offset must take the rest of the
 * text. Each helper moves one shared position, so each step starts where the one before it
 * stopped.
 */
#include "tallyhall/time_windows.h"

namespace qv::tallyhall {

namespace {

using namespace std::chrono;

// Reads exactly `count` ASCII digits at `pos`, moving `pos` past them.
bool read_number(std::string_view text, size_t& pos, size_t count, int& out) {
  if (!read_fixed_digits(text, pos, count, out)) return false;
  pos += count;
  return true;
}

// Checks the bounds before peeking, so a text that stops early reads as a missing separator and
// never as an out-of-range read.
bool at(std::string_view text, size_t pos, char c) { return pos < text.size() && text[pos] == c; }

// "HH[:MM[:SS[.f+]]]" from `pos`, stopping before an offset or the end.
bool read_time_of_day(std::string_view text, size_t& pos) {
  int hour, minute, second;
  if (!read_number(text, pos, 2, hour) || hour > 23) return false;
  // A missing ':' ends the time there, so "23" and "23:30" are whole times. Whatever follows is
  // left for read_offset.
  if (!at(text, pos, ':')) return true;
  ++pos;
  if (!read_number(text, pos, 2, minute) || minute > 59) return false;
  if (!at(text, pos, ':')) return true;
  ++pos;
  if (!read_number(text, pos, 2, second) || second > 59) return false;
  if (!at(text, pos, '.') && !at(text, pos, ',')) return true;
  // A fraction after '.' or ',' needs at least one digit but has no upper limit, so ".1234567" is
  // accepted.
  size_t start = ++pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  return pos > start;
}

// "+HH", "+HHMM", "+HH:MM" or "+HH:MM:SS[.ffffff]" (or "-") filling the rest.
bool read_offset(std::string_view text, size_t pos) {
  if (!at(text, pos, '+') && !at(text, pos, '-')) return false;
  ++pos;
  int hours, minutes = 0, seconds;
  if (!read_number(text, pos, 2, hours) || hours > 23) return false;
  // `pos` is a copy here, so read_offset must reach the end of the text itself. "+05" ends here,
  // and "+0530" is the basic form, read without ':'.
  if (pos == text.size()) return true;
  bool extended = at(text, pos, ':');
  if (extended) ++pos;
  if (!read_number(text, pos, 2, minutes) || minutes > 59) return false;
  if (pos == text.size()) return true;
  // Seconds are allowed only in the extended form, so "+0530:15" is refused.
  if (!extended || !at(text, pos, ':')) return false;
  ++pos;
  if (!read_number(text, pos, 2, seconds) || seconds > 59) return false;
  if (pos == text.size()) return true;
  if (!at(text, pos, '.')) return false;
  size_t start = ++pos;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
  // Offset seconds take 1 to 6 fraction digits, with nothing after them.
  return pos == text.size() && pos - start >= 1 && pos - start <= 6;
}

// Length of the UTF-8 sequence that starts with `lead`.
size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xe0) == 0xc0) return 2;
  if ((lead & 0xf0) == 0xe0) return 3;
  return 4;
}

}  // namespace

std::string cutoff_before(UtcMicros now, microseconds span) { return format_utc(now - span); }

std::optional<std::string> window_cutoff(std::string_view window, UtcMicros now) {
  if (window == "year") {
    // floor<days> drops the time of day. For example, 2026-07-15T10:20:30 gives 2026-07-15, whose
    // year gives 2026-01-01 00:00.
    year_month_day today{floor<days>(now)};
    return format_utc(UtcMicros{sys_days{today.year() / January / 1}});
  }
  if (window == "30d") return format_utc(now - days{30});
  if (window == "14d") return format_utc(now - days{14});
  if (window == "7d") return format_utc(now - days{7});
  return std::nullopt;
}

std::vector<size_t> dated_since(std::span<const std::string_view> dates, std::string_view cutoff) {
  std::vector<size_t> kept;
  kept.reserve(dates.size());
  for (size_t i = 0; i < dates.size(); ++i) {
    // A date equal to the cutoff counts as inside the window.
    if (dates[i] >= cutoff) kept.push_back(i);
  }
  return kept;
}

std::optional<year_month_day> calendar_day(std::string_view date_text) {
  std::string text;
  text.reserve(date_text.size() + 8);
  for (char c : date_text) {
    // Expanding 'Z' lets read_offset accept "…00Z" as the offset +00:00. Every 'Z' in the text is
    // expanded, wherever it stands.
    if (c == 'Z')
      text.append("+00:00");
    else
      text.push_back(c);
  }
  size_t pos = 0;
  int y, m, d;
  if (!read_number(text, pos, 4, y) || !at(text, pos++, '-') || !read_number(text, pos, 2, m) ||
      !at(text, pos++, '-') || !read_number(text, pos, 2, d))
    return std::nullopt;
  year_month_day day{year{y}, month{static_cast<unsigned>(m)}, std::chrono::day{static_cast<unsigned>(d)}};
  // day.ok() rejects days such as 2026-02-30. Years below 1 are refused as well.
  if (y < 1 || !day.ok()) return std::nullopt;
  if (pos == text.size()) return day;
  pos += utf8_length(static_cast<unsigned char>(text[pos]));  // any one separator
  if (!read_time_of_day(text, pos)) return std::nullopt;
  // The offset is only checked for form. "2026-03-02T01:00:00+02:00" still gives 2 March.
  if (pos != text.size() && !read_offset(text, pos)) return std::nullopt;
  return day;
}

}  // namespace qv::tallyhall
