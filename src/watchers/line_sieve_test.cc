/*
 * Tests LineSieve::candidates. Fixed cases give each candidate's start and pattern bits. A second
 * test shows that any pattern without usable texts turns sifting off and lets every line through
 * with every bit. A random test builds logs from text fragments, every line break and invalid
 * bytes, and requires the same spans and bits as checking every line for every text.
 */
#include "watchers/line_sieve.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace qv::watchers {
namespace {

using Texts = std::vector<std::optional<std::vector<std::string>>>;

// The candidates found the slow way: every line, every text.
std::vector<CandidateLine> every_line_checked(std::string_view bytes, const Texts& texts, bool with_break) {
  // Splits the bytes with line_at and looks for each text in the line up to text_end, or up to end
  // when with_break. It dereferences every pattern's texts, so each pattern given here must have
  // them.
  std::vector<CandidateLine> out;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const LineSpan span = line_at(bytes, pos);
    pos = span.end;
    const std::string_view line = bytes.substr(span.begin, (with_break ? span.end : span.text_end) - span.begin);
    std::uint32_t patterns = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
      for (const std::string& text : *texts[i])
        if (line.find(text) != std::string_view::npos) patterns |= 1u << i;
    if (patterns) out.push_back({span, patterns});
  }
  return out;
}

// Compares all three span bounds along with the bits, so the random test catches a wrong text_end
// or end, not only a wrong start.
std::vector<std::tuple<std::size_t, std::size_t, std::size_t, std::uint32_t>> whole(
    const std::vector<CandidateLine>& lines) {
  std::vector<std::tuple<std::size_t, std::size_t, std::size_t, std::uint32_t>> out;
  for (const CandidateLine& line : lines) out.emplace_back(line.span.begin, line.span.text_end, line.span.end, line.patterns);
  return out;
}

std::vector<std::pair<std::size_t, std::uint32_t>> starts(const std::vector<CandidateLine>& lines) {
  std::vector<std::pair<std::size_t, std::uint32_t>> out;
  for (const CandidateLine& line : lines) out.push_back({line.span.begin, line.patterns});
  return out;
}

TEST(LineSieve, FindsTheLinesHoldingATextAndWhichPatternsItStandsFor) {
  // Patterns 1 and 2 share pick, so a line holding it gets 0b0110, and one holding only pack gets
  // 0b0010. Pattern 3 ends in an LF and can be found only when with_break.
  const Texts texts = {std::vector<std::string>{"Deck used by "}, std::vector<std::string>{"pack", "pick"},
                       std::vector<std::string>{"pick"}, std::vector<std::string>{"ab\n"}};
  struct Case {
    std::string bytes;
    bool with_break;
    std::vector<std::pair<std::size_t, std::uint32_t>> candidates;  // line start, patterns
  };
  // In the LINE SEPARATOR case the separator takes bytes 2 to 4, so pi and ck fall in different
  // lines, and the candidate starts at 5 and holds pack.
  const std::vector<Case> cases = {
      {"noise\nDeck used by Al\nnoise\n", false, {{6, 0b0001}}},
      {"a pick\r\na pack\r\n", false, {{0, 0b0110}, {8, 0b0010}}},
      {"Deck used\r\nby \n", false, {}},                  // split by a line break
      {"pi\xE2\x80\xA8" "ck\x85pack", false, {{5, 0b0010}}},  // a LINE SEPARATOR splits; a lone 85 does not
      {"pic\xC2\x85k", false, {}},                            // NEL splits
      {"xab\nab\r\n", false, {}},                            // the break is not in the tail's lines
      {"xab\nab\r\n", true, {{0, 0b1000}}},                  // but in the replay's
      {"pa\xFF" "ck pick", false, {{0, 0b0110}}},           // invalid bytes are just bytes
      {"", false, {}},
      {"pick", true, {{0, 0b0110}}},                          // a last line without a break
  };
  for (const Case& c : cases) {
    const LineSieve sieve(texts);
    ASSERT_TRUE(sieve.sifts());
    EXPECT_EQ(starts(sieve.candidates(c.bytes, c.with_break)), c.candidates) << c.bytes;
  }
}

TEST(LineSieve, APatternWithoutTextsLetsEveryLineThrough) {
  for (const Texts& texts : {Texts{std::vector<std::string>{"pick"}, std::nullopt},
                             Texts{std::vector<std::string>{"pick"}, std::vector<std::string>{}},
                             Texts{std::vector<std::string>{"pick", ""}}, Texts{}}) {
    const LineSieve sieve(texts);
    EXPECT_FALSE(sieve.sifts());
    const std::vector<CandidateLine> lines = sieve.candidates("a\r\nb\nc", false);
    ASSERT_EQ(lines.size(), 3u);
    // The CR LF ends the first line at 3, so the second starts there, and the last line ends at 6
    // with no break.
    EXPECT_EQ(lines[1].span.begin, 3u);
    EXPECT_EQ(lines[2].span.end, 6u);
    // The bits of every pattern are set: 0b11 for two patterns, 0 for none.
    EXPECT_EQ(lines[0].patterns, (1u << texts.size()) - 1);
  }
}

// Random log text built from pieces of texts, every line break and invalid
// bytes: the sieve finds exactly the lines the slow way finds.
TEST(LineSieve, AgreesWithCheckingEveryLine) {
  const std::vector<std::string> pieces = {
      "Deck ", "used by ", "Deck used by ", "Draft pick made: ", "Draft pi", "ck made: ", "Twitch Info|", "x",
      "  ", "\n", "\r\n", "\r", "\x0B", "\x0C", "\x1C", "\x1D", "\x1E", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9",
      "\xE2\x80", "\xC2", "\xFF", "\xC3\xA9", "{}", "T", "D"};
  // The text \r\nDe spans a line break, so it never lies within one line. The text x\x0B ends in
  // VT, so it is found only with the break. The one-byte D makes many lines candidates at once.
  const Texts texts = {std::vector<std::string>{"Twitch Info|"}, std::vector<std::string>{"Deck used by "},
                       std::vector<std::string>{"Draft pick made: ", "D"}, std::vector<std::string>{"\r\nDe", "x\x0B"},
                       std::vector<std::string>{"\xC3\xA9x"}};
  const LineSieve sieve(texts);
  // The fixed seed makes each failing log reproducible, and the failure prints the log's bytes.
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (int n = rng() % 40; n > 0; --n) bytes += pieces[rng() % pieces.size()];
    for (bool with_break : {false, true}) {
      ASSERT_EQ(whole(sieve.candidates(bytes, with_break)), whole(every_line_checked(bytes, texts, with_break)))
          << bytes;
    }
  }
}

}  // namespace
}  // namespace qv::watchers
