/*
 * Checks the length limit at 128 and 129, and that path separators, dots, drive colons, spaces,
 * control characters, an embedded NUL and non-ASCII letters are each rejected.
 */
#include "api/draft_token.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::api {
namespace {

TEST(PlainDraftToken, LettersDigitsDashAndUnderscoreUpTo128) {
  struct Case {
    std::string token;
    bool plain;
  };
  // The NUL case is built with an explicit length of 6 so the bytes after the NUL stay in the
  // string.
  const Case cases[] = {
      {"a1b2-C3_d4", true},
      {"9f6c2e4a-1b7d-4c1e-9a55-0f1e2d3c4b5a", true},
      {"_", true},
      {"-", true},
      {std::string(128, 'x'), true},
      {std::string(129, 'x'), false},
      {"", false},
      {"../drafts", false},
      {"a/b", false},
      {"a\\b", false},
      {"C:token", false},
      {"tok.json", false},
      {"tok en", false},
      {" token", false},
      {"token\n", false},
      {std::string("to\0ken", 6), false},
      {"\xc3\xa9t\xc3\xa9", false},  // letters outside ASCII
      {"1.5", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_plain_draft_token(c.token), c.plain) << c.token;
}

}  // namespace
}  // namespace qv::api
