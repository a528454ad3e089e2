#include "common/ascii_case.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(AsciiCase, OnlyTheAsciiLettersChange) {
  struct Case {
    std::string text, lower, upper;
  };
  const Case cases[] = {
      {"", "", ""},
      {"Mixed Case 42!", "mixed case 42!", "MIXED CASE 42!"},
      {"@[`{", "@[`{", "@[`{"},  // the neighbours of A-Z and a-z
      {"d\xc3\x89j\xc3\xa0", "d\xc3\x89j\xc3\xa0", "D\xc3\x89J\xc3\xa0"},  // UTF-8 bytes are left alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ascii_lowered(c.text), c.lower) << c.text;
    EXPECT_EQ(ascii_uppered(c.text), c.upper) << c.text;
  }
}

}  // namespace
}  // namespace qv
