/*
 * Judges whether parsed cache content counts and is fresh, picks where fetch_format_index answers
 * from, and writes the file's text; the two truth values are asked lazily, only on the paths that
 * need them.
 */
#include "fieldlens/index_cache.h"

namespace qv::fieldlens {

bool counts_as_cache(bool is_object, StampKind stamp) { return is_object && stamp != StampKind::other; }

bool is_fresh(double fetched_at, double now, double ttl_s) {
  const double age = now - fetched_at;
  // A stamp ahead of now gives a negative age and is outdated, and a NaN stamp fails both
  // comparisons. With a TTL of 86400, an age of 86399 is fresh and 86400 is not.
  return age >= 0 && age < ttl_s;
}

IndexAnswer answer_before_download(const CacheReading& cache, const Truth& cache_only, const Truth& cache_is_empty) {
  if (cache.found && cache.fresh) return IndexAnswer::cached_index;
  // cache_only is asked only when there is no fresh copy.
  if (cache_only()) return answer_without_backend(cache, cache_is_empty);
  return IndexAnswer::download;
}

IndexAnswer answer_without_backend(const CacheReading& cache, const Truth& cache_is_empty) {
  // The && asks cache_is_empty only when a cache was found.
  return cache.found && !cache_is_empty() ? IndexAnswer::cached_index : IndexAnswer::none;
}

std::string cache_file_text(std::string_view fetched_at_json, std::string_view index_json) {
  // Both texts go in as given, unescaped, so each must already be valid JSON.
  std::string text = "{\"";
  text += kFetchedAtKey;
  text += "\": ";
  text += fetched_at_json;
  text += ", \"";
  text += kIndexKey;
  text += "\": ";
  text += index_json;
  text += "}";
  return text;
}

}  // namespace qv::fieldlens
