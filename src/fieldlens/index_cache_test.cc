/*
 * Checks the cache policy case by case: the freshness bounds around one day, which parsed content
 * counts as a cache, the answer before a download and without the backend together with how often
 * each truth value is asked, and the exact one-line text of the file.
 */
#include "fieldlens/index_cache.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include <gtest/gtest.h>

namespace qv::fieldlens {

// Declared in the fieldlens namespace so that argument-dependent lookup finds it when gtest prints
// a failed comparison of two IndexAnswer values; the last return covers a value outside the three
// enumerators.
std::ostream& operator<<(std::ostream& out, IndexAnswer a) {
  switch (a) {
    case IndexAnswer::cached_index: return out << "cached_index";
    case IndexAnswer::none: return out << "none";
    case IndexAnswer::download: return out << "download";
  }
  return out << "?";
}

namespace {

TEST(IndexCache, FreshForADayAfterTheDownloadAndNeverWhenStampedAhead) {
  // now has a fractional part, so every age below is an exact difference. An infinite stamp gives
  // an age of minus infinity and fails age >= 0, while a NaN stamp fails both comparisons.
  const double now = 1'750'000'000.25;
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    double fetched_at;
    bool fresh;
  } cases[] = {
      {"just fetched", now, true},
      {"a second short of a day", now - 86399, true},
      {"exactly a day old", now - 86400, false},
      {"older than a day", now - 90000, false},
      {"stamped a second ahead", now + 1, false},
      {"stamped far ahead", inf, false},
      {"stamp missing (read as 0)", kMissingStamp, false},
      {"stamp not a number", std::nan(""), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_fresh(c.fetched_at, now, 86400), c.fresh) << c.what;
}

TEST(IndexCache, OnlyAnObjectWithANumberOrNoStampIsACache) {
  const struct {
    bool is_object;
    StampKind stamp;
    bool counts;
  } cases[] = {
      {true, StampKind::number, true},  {true, StampKind::missing, true},   {true, StampKind::other, false},
      {false, StampKind::number, false}, {false, StampKind::missing, false}, {false, StampKind::other, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(counts_as_cache(c.is_object, c.stamp), c.counts)
        << "object " << c.is_object << ", stamp kind " << static_cast<int>(c.stamp);
  }
}

TEST(IndexCache, FreshCopyFirstThenTheOutdatedCopyWithoutTheBackend) {
  using A = IndexAnswer;
  const struct {
    bool found, fresh, empty, cache_only;
    IndexAnswer before_download, without_backend;
    // asks_cache_only is false only when the copy is found and fresh, because that case returns
    // before cache_only is asked.
    bool asks_cache_only;
  } cases[] = {
      // found fresh  empty  cache_only  before download     without backend   asks cache_only
      {false, false, false, false, A::download, A::none, true},
      {false, false, false, true, A::none, A::none, true},
      {true, true, false, false, A::cached_index, A::cached_index, false},
      {true, true, false, true, A::cached_index, A::cached_index, false},
      {true, true, true, true, A::cached_index, A::none, false},
      {true, false, false, false, A::download, A::cached_index, true},
      {true, false, false, true, A::cached_index, A::cached_index, true},
      {true, false, true, false, A::download, A::none, true},
      {true, false, true, true, A::none, A::none, true},
  };
  for (const auto& c : cases) {
    const CacheReading cache{.found = c.found, .fresh = c.fresh};
    int cache_only_asked = 0, empty_asked = 0;
    // The comma operator counts the call and then yields the case's value.
    const Truth cache_only = [&] { return ++cache_only_asked, c.cache_only; };
    const Truth empty = [&] { return ++empty_asked, c.empty; };
    std::ostringstream input;
    input << "found " << c.found << ", fresh " << c.fresh << ", empty " << c.empty << ", cache_only "
          << c.cache_only;
    EXPECT_EQ(answer_before_download(cache, cache_only, empty), c.before_download) << input.str();
    EXPECT_EQ(cache_only_asked, c.asks_cache_only ? 1 : 0) << input.str();
    // At most once, not exactly once: before a download the empty flag is reached only on the
    // cache-only path with a found copy.
    EXPECT_LE(empty_asked, 1) << input.str();
    // Reset so that the next count covers answer_without_backend alone.
    empty_asked = 0;
    EXPECT_EQ(answer_without_backend(cache, empty), c.without_backend) << input.str() << ", without the backend";
    // Exactly once when a copy was found and never otherwise, since the && stops before asking.
    EXPECT_EQ(empty_asked, c.found ? 1 : 0) << input.str() << ", without the backend";
  }
}

TEST(IndexCache, FileHoldsTheStampAndTheIndexInOneLine) {
  EXPECT_EQ(cache_file_text("1750000000.25", "{\"archetypes\": [{\"name\": \"Mono Red\"}]}"),
            "{\"_fetched_at\": 1750000000.25, \"index\": {\"archetypes\": [{\"name\": \"Mono Red\"}]}}");
  // An index of "null" goes in as its JSON text, just as an object does.
  EXPECT_EQ(cache_file_text("1.5", "null"), "{\"_fetched_at\": 1.5, \"index\": null}");
}

}  // namespace
}  // namespace qv::fieldlens
