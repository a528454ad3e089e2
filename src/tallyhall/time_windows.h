// Time windows over stored games. Stored dates are time texts
// (common/time_text.h), which sort by time when compared character by
// character, so every window is a cutoff text and a game is inside it when its
// date text is not smaller. The daily chart reads the calendar day of a date.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/time_text.h"

namespace qv::tallyhall {

// The time text of `now` less `span`: the retention cutoff.
std::string cutoff_before(UtcMicros now, std::chrono::microseconds span);

// The cutoff of a named dashboard window: "year" is 1 January 00:00 UTC of the
// current year; "30d", "14d" and "7d" are `now` less that many days, to the
// microsecond. "all" and every other name give nullopt: no cutoff.
std::optional<std::string> window_cutoff(std::string_view window, UtcMicros now);

// Positions, in order, of the dates that are not smaller than `cutoff`.
// A missing date is "" and so is outside every cutoff.
std::vector<size_t> dated_since(std::span<const std::string_view> dates, std::string_view cutoff);

// The calendar day a date text names, in the offset the text carries (not
// converted to UTC), after every "Z" is read as "+00:00". Accepts a date alone
// ("YYYY-MM-DD") or a date, one separator character and a time "HH", "HH:MM",
// "HH:MM:SS" with an optional fraction, followed by an optional offset
// "+HH", "+HHMM", "+HH:MM" or "+HH:MM:SS[.ffffff]" (or "-"). nullopt otherwise.
std::optional<std::chrono::year_month_day> calendar_day(std::string_view date_text);

}  // namespace qv::tallyhall
