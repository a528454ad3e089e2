// The bridge's cache of opponent histories: how long an answer is served
// before the backend is asked again, and which lookup keys may be asked for
// at all. The bridge class exports these as its constants and reads them
// from the class at each call, so a host may tune them.
#pragma once

#include <cstddef>
#include <string>

namespace qv::api {

// Seconds an answer is served from the cache: a found history for an hour,
// no record or a failed request for five minutes.
inline constexpr int kHistoryFoundTtlS = 3600;
inline constexpr int kHistoryMissTtlS = 300;

// The longest lookup key (opponent_key.h) that is asked for.
inline constexpr std::size_t kHistoryKeyMaxChars = 64;

// The regular expression a lookup key must match before it is asked for:
// 1 to kHistoryKeyMaxChars characters, each a-z, 0-9, "_" or "-". Written for
// Python's re; ECMAScript reads it the same way.
std::string history_key_pattern();

}  // namespace qv::api
