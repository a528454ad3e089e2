/*
 * Checks line_at and complete_lines_length against the lines str.splitlines(keepends=True) gives.
 * Each case lists the bytes, the lines expected with their breaks, and how many leading bytes form
 * complete lines. A second test checks where a span's text ends and its break begins, both for CR
 * LF and for a last line without a break.
 */
#include "watchers/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::watchers {
namespace {

// The lines (with their breaks) as str.splitlines(keepends=True) gives them.
std::vector<std::string> split(std::string_view bytes) {
  std::vector<std::string> out;
  // Each span starts where the previous one's break ends, so the lines cover the bytes without
  // gaps, and pos < size keeps to line_at's precondition.
  for (std::size_t pos = 0; pos < bytes.size();) {
    LineSpan s = line_at(bytes, pos);
    out.emplace_back(bytes.substr(s.begin, s.end - s.begin));
    pos = s.end;
  }
  return out;
}

struct SplitCase {
  std::string bytes;
  std::vector<std::string> lines;
  // The expected complete_lines_length, the end of the last break: 5 for "a\rb\n\r", since a
  // trailing CR counts as complete.
  std::size_t complete;
};

TEST(LineBreaks, SplitsWhereSplitlinesDoes) {
  const SplitCase cases[] = {
      {"", {}, 0},
      {"a\nb", {"a\n", "b"}, 2},
      {"a\r\nb\r\n", {"a\r\n", "b\r\n"}, 6},
      {"a\rb\n\r", {"a\r", "b\n", "\r"}, 5},
      {"a\x0b" "b\x0c" "c\x1c" "d\x1d" "e\x1e" "f", {"a\x0b", "b\x0c", "c\x1c", "d\x1d", "e\x1e", "f"}, 10},
      {"x\xc2\x85y", {"x\xc2\x85", "y"}, 3},                        // NEL
      {"x\xe2\x80\xa8y\xe2\x80\xa9", {"x\xe2\x80\xa8", "y\xe2\x80\xa9"}, 8},  // LS, PS
      {"caf\xc3\xa9\n\xe2\x82\xac", {"caf\xc3\xa9\n", "\xe2\x82\xac"}, 6},    // no break inside letters
      {"x\xe2\x80\xa7y", {"x\xe2\x80\xa7y"}, 0},                    // U+2027 is no break
      {"x\x1f\x85y", {"x\x1f\x85y"}, 0},                            // a lone continuation byte
      {"half\xe2\x80", {"half\xe2\x80"}, 0},                        // cut inside a character
      {"a\n\xe2\x80", {"a\n", "\xe2\x80"}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split(c.bytes), c.lines) << c.bytes;
    EXPECT_EQ(complete_lines_length(c.bytes), c.complete) << c.bytes;
  }
}

TEST(LineBreaks, SpanSeparatesTextFromBreak) {
  LineSpan s = line_at("ab\r\ncd", 0);
  EXPECT_EQ(s.text_end, 2u);
  EXPECT_EQ(s.end, 4u);
  EXPECT_TRUE(s.has_break());
  LineSpan last = line_at("ab\r\ncd", 4);
  EXPECT_EQ(last.text_end, 6u);
  EXPECT_FALSE(last.has_break());
}

}  // namespace
}  // namespace qv::watchers
