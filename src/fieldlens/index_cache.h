// The archetype-index cache file and the policy around it: what a cache file
// holds, when a cached copy is fresh, and where fetch_format_index takes its
// answer from (a fresh copy, the outdated copy, nothing, or the backend). The
// file keeps the time of the download and the index as the backend sent it,
// so a day's worth of calls need no network; the caller parses and writes
// the JSON and hands this file what it found.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv::fieldlens {

// Seconds for which a downloaded index serves without asking the backend,
// and how long a download may wait for it.
inline constexpr long long kCacheTtlS = 86400;
inline constexpr long long kFetchTimeoutS = 8;

// The cache file's two keys, in the order they are written.
inline constexpr const char* kFetchedAtKey = "_fetched_at";
inline constexpr const char* kIndexKey = "index";

// The download time of a file whose stamp is missing: the epoch, so the copy
// is outdated yet still serves as the outdated copy.
inline constexpr double kMissingStamp = 0;

// What the stamp of a parsed cache file is.
enum class StampKind { missing, number, other };

// Whether parsed cache content counts as a cache at all: a JSON object whose
// stamp is missing or a number. Anything else (a list, a text stamp, null) is
// treated as no file.
bool counts_as_cache(bool is_object, StampKind stamp);

// Whether a copy fetched at `fetched_at` (epoch seconds) is fresh at `now`
// for a time-to-live of `ttl_s` seconds: its age is at least 0 and less than
// the time-to-live. A copy stamped in the future (a clock set back since the
// download) is outdated, as is one whose stamp is not a number.
bool is_fresh(double fetched_at, double now, double ttl_s);

// What a read of the cache file found.
struct CacheReading {
  bool found = false;  // a file that counts as a cache
  bool fresh = false;  // ...whose copy is fresh
};

// Where fetch_format_index takes its answer from.
enum class IndexAnswer {
  cached_index,  // the cache file's "index"
  none,          // no index
  download,      // the backend (and the cache file is rewritten)
};

// The truth values below are those of the caller's Python objects: each is
// asked only when the answer depends on it, and at most once.
using Truth = std::function<bool()>;

// Before any download: a fresh copy answers; with `cache_only` the outdated
// copy answers (or nothing); else the backend is asked.
IndexAnswer answer_before_download(const CacheReading& cache, const Truth& cache_only, const Truth& cache_is_empty);

// When the backend is not to be asked (`cache_only`) or has failed: the
// outdated copy when there is a non-empty one, else nothing.
IndexAnswer answer_without_backend(const CacheReading& cache, const Truth& cache_is_empty);

// The cache file's content: {"_fetched_at": <fetched_at>, "index": <index>}
// in one line, with ", " and ": " as Python's json.dumps writes them.
// `fetched_at_json` and `index_json` are the JSON texts of the two values.
std::string cache_file_text(std::string_view fetched_at_json, std::string_view index_json);

}  // namespace qv::fieldlens
