#include "common/wide_path.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(WidePath, RoundTripsEveryNameWindowsCanHold) {
  struct Case {
    std::string bytes;
    std::u16string units;
  };
  const Case cases[] = {
      {"Match_GameLog_1.dat", u"Match_GameLog_1.dat"},
      {"C:\\Users\\J\xC3\xB6rg\\mtgo.log", u"C:\\Users\\J\u00F6rg\\mtgo.log"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
      {"\xF0\x9F\x82\xA1 ace", u"\U0001F0A1 ace"},  // past the basic plane: a surrogate pair
      {"a\xED\xB0\x80z", std::u16string(u"a") + char16_t(0xDC00) + u"z"},  // lone low surrogate
      {"\xED\xA0\xBD", std::u16string(1, char16_t(0xD83D))},               // lone high surrogate at the end
      {"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf16_path(c.bytes), c.units) << c.bytes;
    EXPECT_EQ(utf8_path(c.units), c.bytes) << c.bytes;
  }
}

TEST(WidePath, RefusesBytesThatAreNotUtf8) {
  const std::string cases[] = {
      "\x80",              // a continuation byte first
      "log\xC0\xAF",       // overlong "/"
      "\xE0\x80\xAF",      // overlong, three bytes
      "\xE2\x82",          // cut at the end
      "\xE2(\xA1",         // cut in the middle
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "\xF8\x88\x80\x80\x80",
      "\xFF",
  };
  for (const std::string& bytes : cases) EXPECT_FALSE(utf16_path(bytes).has_value()) << bytes;
}

}  // namespace
}  // namespace qv
