#include "common/json_text_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

std::string digits(std::size_t count, char digit = '0') { return std::string(count, digit); }

TEST(JsonTextScan, FloatLiteralsThatMayNotFitADouble) {
  struct Case {
    std::string text;
    bool may_overflow;
  };
  const Case cases[] = {
      {"", false},
      {"[1.5, -0.25, 42, 7e-05, true, false, null]", false},
      {"1e999", true},
      {"1E400", true},
      {"-1e999", true},
      {"1.0e+309", true},
      {"-2.5E+309", true},
      {"[1, 2e309]", true},
      {"{\"w\": 99e307}", true},  // 9.9e308
      {"9e307", false},
      {"9.999e307", false},
      {"1.7976931348623157e308", true},  // finite, yet too close to tell from its length
      {"1e-999", false},
      {"0.5e-309", false},
      {"1e000000000000000000309", true},
      {"1e99999999999999999999999", true},
      {"1e-99999999999999999999999", false},
      {"1.e400", false},  // json.loads reads 1, then fails at the point
      {"1" + digits(308) + ".0", true},   // 309 digits before the point
      {digits(308, '9') + ".9", false},   // about 1e308
      {"-" + digits(400, '7') + ".5", true},
      {"0." + digits(400, '9'), false},
      {digits(400, '3'), false},           // an int, never infinite
      {digits(400, '3') + "e-100", false},  // 10^300
      {digits(300, '3') + "e10", true},
      {"1" + digits(308) + "e0", true},
      // Strings are not told apart: an exponent in one only costs a closer read.
      {"[\"1e999\"]", true},
      {"[\"\\\"\", 1e999]", true},
      {"[\"3e\", \"x1E\", \"2e+\", \"version 2e5\"]", false},
      {"[\"NaN\", \"Infinity\", NaN, -Infinity]", false},  // constants are not floats written out
  };
  // Every offset against the 64-byte blocks the scan reads, and short text.
  for (const Case& c : cases) {
    for (std::size_t pad = 0; pad <= 130; ++pad) {
      const std::string text = std::string(pad, ' ') + c.text + std::string(pad % 7, '\n');
      EXPECT_EQ(may_hold_overflowing_float(text), c.may_overflow) << c.text << " after " << pad << " blanks";
    }
  }
}

TEST(JsonTextScan, NumbersAmongTheRowsOfAnIndex) {
  // Rows as a cached index holds them, with one number among them after
  // blanks that move it over every offset in a block.
  const std::string row = "{\"n\": \"goblin guide\", \"w\": 0.35, \"c\": 4, \"p\": 64}";
  const auto document = [&](const std::string& number, std::size_t blanks, int rows_before) {
    std::string text = "[";
    for (int i = 0; i < rows_before; ++i) text += row + ", ";
    text += std::string(blanks, ' ') + number;
    for (int i = 0; i < 20; ++i) text += ", " + row;
    return text + "]";
  };
  struct Case {
    std::string number;
    bool may_overflow;
  };
  const Case cases[] = {
      {"0.5", false},
      {"1e999", true},
      {"-1E400", true},
      {"1.0e+309", true},
      {"1" + digits(320) + ".0", true},
      {digits(500, '1'), false},
      {digits(500, '2') + "e-200", false},
  };
  for (const Case& c : cases) {
    for (int rows_before : {0, 3, 10}) {
      for (std::size_t blanks = 0; blanks < 64; ++blanks) {
        EXPECT_EQ(may_hold_overflowing_float(document(c.number, blanks, rows_before)), c.may_overflow)
            << c.number << " after " << rows_before << " rows and " << blanks << " blanks";
      }
    }
  }
}

TEST(JsonTextScan, BytesJsonDecodesAsUtf8) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"", true},
      {"1", true},
      {"{}", true},
      {"[1e999]", true},
      {"\xEF\xBB\xBF[1]", true},            // UTF-8 with its byte order mark
      {"\xFF\xFE[", false},                   // UTF-16 little-endian mark
      {"\xFE\xFF[", false},                   // UTF-16 big-endian mark
      {std::string("\xFF\xFE\0\0", 4), false},  // UTF-32 little-endian mark
      {std::string("\0\0\xFE\xFF", 4), false},  // UTF-32 big-endian mark
      {std::string("[\0" "1\0", 4), false},     // UTF-16LE
      {std::string("\0[\0" "1", 4), false},     // UTF-16BE
      {std::string("1\0", 2), false},
      {std::string("\0" "1", 2), false},
      {std::string("1\0\0", 3), true},  // three bytes are always read as UTF-8
      {std::string("\0", 1), true},
  };
  for (const Case& c : cases) EXPECT_EQ(json_reads_as_utf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace qv
