/*
 * Checks opponent_key against a table of names and their expected keys; each failure also prints
 * the name it came from.
 */
#include "api/opponent_key.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::api {
namespace {

// Each non-ASCII character gives one "_" whatever its byte count, so "zoë" becomes "zo_" and the
// two three-byte characters of "日本" become "__".
TEST(OpponentKey, KeepsLettersDigitsUnderscoreAndHyphenOnly) {
  struct Case {
    std::string name, key;
  } cases[] = {
      {"ann_smith-2", "ann_smith-2"},
      {"ann smith", "ann_smith"},
      {"o'brien.jr", "o_brien_jr"},
      {"zoë", "zo_"},
      {"日本", "__"},
      {"a\xF0\x9F\x83\x8F" "b", "a_b"},  // one character of four bytes
      {"ANN", "___"},                    // callers lower-case first
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(opponent_key(c.name), c.key) << c.name;
}

}  // namespace
}  // namespace qv::api
