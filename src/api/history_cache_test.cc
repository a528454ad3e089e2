/*
 * Checks the cache's freshness rule at and around both lifetimes, and the lookup-key pattern both
 * on its own and on keys that opponent_key makes from awkward names.
 */
#include "api/history_cache.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "api/opponent_key.h"

namespace qv::api {
namespace {

TEST(HistoryStillFresh, AnAnswerIsServedWhileYoungerThanTheTimeOfItsKind) {
  // NaN compares false with every number, so a NaN age is never fresh.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    bool found;
    double age_s;
    bool fresh;
  } cases[] = {
      {true, 0, true},     {true, 3599.9, true}, {true, 3600, false},  {true, 301, true},
      {false, 299.9, true}, {false, 300, false},  {false, 3599, false}, {false, -60, true},
      {true, nan, false},
  };
  for (const auto& c : cases) {
    std::vector<HistoryTtl> asked;
    auto ttl_of = [&](HistoryTtl kind) {
      asked.push_back(kind);
      return static_cast<double>(kind == HistoryTtl::kFound ? kHistoryFoundTtlS : kHistoryMissTtlS);
    };
    EXPECT_EQ(history_still_fresh(c.found, c.age_s, ttl_of), c.fresh) << c.found << " " << c.age_s;
    // Exactly one lifetime is asked for, the one of the answer's kind.
    EXPECT_EQ(asked, std::vector{c.found ? HistoryTtl::kFound : HistoryTtl::kMiss});
  }
}

TEST(HistoryKeyPattern, OneToSixtyFourKeyCharacters) {
  const std::regex pattern(history_key_pattern());
  const struct {
    std::string key;
    bool asked;
  } cases[] = {
      {"jane_doe_", true},
      {"a", true},
      {"x-1_y", true},
      {std::string(64, 'k'), true},
      {std::string(65, 'k'), false},
      {"", false},
      {"Jane", false},  // keys are lower case
      {"jane doe", false},
      {"jane\n", false},
  };
  // With the pattern's ^ and $ anchors, regex_search accepts only a match of the whole key.
  for (const auto& c : cases) EXPECT_EQ(std::regex_search(c.key, pattern), c.asked) << c.key;
}

TEST(HistoryKeyPattern, EveryNameUpToTheLimitGivesAKeyThatIsAskedFor) {
  const std::regex pattern(history_key_pattern());
  for (std::string lowered : {std::string("jane doe!"), std::string("zoë"), std::string(64, '.'),
                              std::string("o'brien") + std::string(57, 'x')})
    EXPECT_TRUE(std::regex_search(opponent_key(lowered), pattern)) << lowered;
}

}  // namespace
}  // namespace qv::api
