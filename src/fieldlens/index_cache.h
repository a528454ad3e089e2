// The archetype-index cache file: when a cached copy is still fresh, and the
// one line a cache file holds. The file keeps the time of the download and
// the index as the backend sent it, so a day's worth of calls need no network.
#pragma once

#include <string>
#include <string_view>

namespace qv::fieldlens {

// Seconds for which a downloaded index serves without asking the backend,
// and how long a download may wait for it.
inline constexpr long long kCacheTtlS = 86400;
inline constexpr long long kFetchTimeoutS = 8;

// Whether a copy fetched at `fetched_at` (epoch seconds) is fresh at `now`
// for a time-to-live of `ttl_s` seconds: its age is at least 0 and less than
// the time-to-live. A copy stamped in the future (a clock set back since the
// download) is outdated, as is one whose stamp is not a number.
bool is_fresh(double fetched_at, double now, double ttl_s);

// The cache file's content: {"_fetched_at": <fetched_at>, "index": <index>}
// in one line, with ", " and ": " as Python's json.dumps writes them.
// `fetched_at_json` and `index_json` are the JSON texts of the two values.
std::string cache_file_text(std::string_view fetched_at_json, std::string_view index_json);

}  // namespace qv::fieldlens
