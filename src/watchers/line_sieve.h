// The sieve that keeps the text log's lines away from the line patterns when
// none of them can match: each pattern comes with texts one of which every
// match of it contains, and only the lines holding one of those texts (the
// candidates) are decoded and offered to the patterns. The texts are found
// in the raw bytes: a line decoded with replacement holds such a text (one
// without U+FFFD) only where its bytes hold the text's UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "watchers/line_breaks.h"

namespace qv::watchers {

// A line that may match, and which patterns may match it: bit i stands for
// pattern i, set when one of its texts is in the line.
struct CandidateLine {
  LineSpan span;
  std::uint32_t patterns = 0;
};

class LineSieve {
 public:
  // `texts[i]`: the UTF-8 texts of pattern i, nothing for a pattern with no
  // such text (every line may match it). At most 32 patterns.
  explicit LineSieve(const std::vector<std::optional<std::vector<std::string>>>& texts);

  // Whether lines are sifted at all: only when every pattern has its texts.
  bool sifts() const { return sifts_; }

  // The candidate lines of `bytes`, in order. A line's text is its bytes
  // before its line break, or with it when `with_break` (the patterns then
  // see the break too). Without sifting every line is a candidate for every
  // pattern.
  std::vector<CandidateLine> candidates(std::string_view bytes, bool with_break) const;

 private:
  struct Text {
    std::string bytes;
    std::uint32_t patterns = 0;  // the patterns it stands for
  };

  bool sifts_ = false;
  std::uint32_t all_patterns_ = 0;
  std::vector<Text> texts_;
};

}  // namespace qv::watchers
