#include "api/history_cache.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "api/opponent_key.h"

namespace qv::api {
namespace {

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
