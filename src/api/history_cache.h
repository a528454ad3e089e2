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

// The two times, as the caller reads them: kFound serves an answer that
// holds a history, kMiss one of no record or of a failed request.
enum class HistoryTtl { kFound, kMiss };

// Whether an answer fetched `age_s` seconds ago is served again from the
// cache: while it is younger than `ttl_s(kind)` seconds, the time of its
// kind, which alone is asked for. An answer from before the clock was set
// back (a negative age) is served.
template <typename TtlOf>
bool history_still_fresh(bool history_found, double age_s, TtlOf&& ttl_s) {
  return age_s < ttl_s(history_found ? HistoryTtl::kFound : HistoryTtl::kMiss);
}

// The longest lookup key (opponent_key.h) that is asked for.
inline constexpr std::size_t kHistoryKeyMaxChars = 64;

// The regular expression a lookup key must match before it is asked for:
// 1 to kHistoryKeyMaxChars characters, each a-z, 0-9, "_" or "-". Written for
// Python's re; ECMAScript reads it the same way.
std::string history_key_pattern();

}  // namespace qv::api
