// Time text: the UTC time stamps the stores keep, in ISO-8601 form
// "YYYY-MM-DDTHH:MM:SS[.ffffff]+00:00" (the fraction left out when zero).
// Such texts sort by time when compared character by character.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

using UtcMicros = std::chrono::sys_time<std::chrono::microseconds>;

// The time text of `t`, as Python's datetime.isoformat() gives it for an
// aware UTC datetime.
std::string format_utc(UtcMicros t);

// The current time, to the microsecond.
UtcMicros utc_now();

// Reads exactly `count` ASCII digits of `text` at `pos` into `out`. Returns
// false, leaving `out` alone, when they are not all there.
bool read_fixed_digits(std::string_view text, size_t pos, size_t count, int& out);

// Reads a time text back. Accepts "YYYY-MM-DDTHH:MM:SS", an optional fraction
// of 1 to 6 digits, and an optional offset "+HH:MM"/"-HH:MM" or "Z" (no offset
// is taken as UTC). Returns nullopt for anything else.
std::optional<UtcMicros> parse_utc(std::string_view text);

}  // namespace qv
