#include "fieldlens/index_cache.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace qv::fieldlens {
namespace {

TEST(IndexCache, FreshForADayAfterTheDownloadAndNeverWhenStampedAhead) {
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
      {"stamp missing (read as 0)", 0, false},
      {"stamp not a number", std::nan(""), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_fresh(c.fetched_at, now, 86400), c.fresh) << c.what;
}

TEST(IndexCache, FileHoldsTheStampAndTheIndexInOneLine) {
  EXPECT_EQ(cache_file_text("1750000000.25", "{\"archetypes\": [{\"name\": \"Mono Red\"}]}"),
            "{\"_fetched_at\": 1750000000.25, \"index\": {\"archetypes\": [{\"name\": \"Mono Red\"}]}}");
  EXPECT_EQ(cache_file_text("1.5", "null"), "{\"_fetched_at\": 1.5, \"index\": null}");
}

}  // namespace
}  // namespace qv::fieldlens
