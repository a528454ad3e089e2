#include "watchers/line_sieve.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QV_SIEVE_SSE2 1
#endif

namespace qv::watchers {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// One place where a text occurs: its first byte, and which text.
struct Occurrence {
  std::size_t at = 0;
  std::size_t text = 0;
};

// The places where the texts occur, in order, found in one pass over the
// bytes. Each text is looked for through one of its bytes, its anchor: a byte
// rare in the log (log text is mostly digits, spaces and lowercase letters),
// shared with other texts where that costs little, so that one pass looks for
// a handful of anchor bytes at once and compares the texts only where one
// stands. The pass goes a block at a time; a place is handed out once no
// later anchor can reveal an earlier place.
class Occurrences {
 public:
  Occurrences(std::string_view bytes, const std::vector<std::string_view>& texts) : bytes_(bytes), texts_(texts) {
    const std::array<std::size_t, 256> counts = byte_counts();
    std::vector<std::size_t> order(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) order[i] = i;
    auto rarest = [&](std::string_view text) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < text.size(); ++i)
        if (counts[byte(text[i])] < counts[byte(text[best])]) best = i;
      return best;
    };
    // The texts with the rarest anchors choose first; a later text takes an
    // anchor already chosen when it is at most twice as common as its own.
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return counts[byte(texts[a][rarest(texts[a])])] <
                                                          counts[byte(texts[b][rarest(texts[b])])]; });
    for (std::size_t t : order) {
      const std::string_view text = texts[t];
      std::size_t at = rarest(text);
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (is_anchor_[byte(text[i])] && counts[byte(text[i])] <= 2 * counts[byte(text[at])] + 16) {
          at = i;
          break;
        }
      }
      const unsigned char anchor = byte(text[at]);
      if (!is_anchor_[anchor]) {
        is_anchor_[anchor] = true;
        anchors_.push_back(anchor);
      }
      by_anchor_[anchor].push_back({at, t});
      longest_ = std::max(longest_, text.size());
    }
  }

  // The next place, or nothing when the bytes hold no more.
  const Occurrence* peek() {
    while (next_ == found_.size() || found_[next_].at + longest_ > scanned_) {
      if (scanned_ >= bytes_.size()) break;
      scan_block();
    }
    return next_ < found_.size() ? &found_[next_] : nullptr;
  }

  void pop() { ++next_; }

 private:
  static unsigned char byte(char c) { return static_cast<unsigned char>(c); }

  // How often each byte value occurs in a sample of the bytes spread over them.
  std::array<std::size_t, 256> byte_counts() const {
    constexpr std::size_t kSlices = 64, kSlice = 1024;
    std::array<std::size_t, 256> counts{};
    const std::size_t step = std::max<std::size_t>(bytes_.size() / kSlices, kSlice);
    for (std::size_t from = 0; from < bytes_.size(); from += step)
      for (std::size_t i = from; i < std::min(bytes_.size(), from + kSlice); ++i) ++counts[byte(bytes_[i])];
    return counts;
  }

  void anchor_at(std::size_t h) {
    for (const auto& [offset, t] : by_anchor_[byte(bytes_[h])]) {
      const std::string_view text = texts_[t];
      if (h < offset || h - offset + text.size() > bytes_.size()) continue;
      if (std::memcmp(bytes_.data() + h - offset, text.data(), text.size()) == 0) fresh_.push_back({h - offset, t});
    }
  }

  // Scans the next block for anchors; the places found join those not yet
  // handed out, in order.
  void scan_block() {
    constexpr std::size_t kBlock = 1 << 16;
    const std::size_t end = std::min(bytes_.size(), scanned_ + kBlock);
    const char* const data = bytes_.data();
    std::size_t h = scanned_;
#ifdef QV_SIEVE_SSE2
    const std::size_t kinds = anchors_.size();
    __m128i wanted[256];
    for (std::size_t i = 0; i < kinds; ++i) wanted[i] = _mm_set1_epi8(static_cast<char>(anchors_[i]));
    auto hits_at = [&](const char* at) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      __m128i hits = _mm_cmpeq_epi8(block, wanted[0]);
      for (std::size_t i = 1; i < kinds; ++i) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, wanted[i]));
      return static_cast<std::uint32_t>(_mm_movemask_epi8(hits));
    };
    for (; h + 32 <= end; h += 32) {
      std::uint32_t bits = hits_at(data + h) | hits_at(data + h + 16) << 16;
      for (; bits; bits &= bits - 1) anchor_at(h + static_cast<std::size_t>(std::countr_zero(bits)));
    }
#endif
    for (; h < end; ++h)
      if (is_anchor_[byte(data[h])]) anchor_at(h);
    scanned_ = end;
    if (fresh_.empty()) return;
    std::sort(fresh_.begin(), fresh_.end(), [](const Occurrence& a, const Occurrence& b) { return a.at < b.at; });
    found_.erase(found_.begin(), found_.begin() + static_cast<std::ptrdiff_t>(next_));
    next_ = 0;
    const std::size_t old = found_.size();
    found_.insert(found_.end(), fresh_.begin(), fresh_.end());
    std::inplace_merge(found_.begin(), found_.begin() + static_cast<std::ptrdiff_t>(old), found_.end(),
                       [](const Occurrence& a, const Occurrence& b) { return a.at < b.at; });
    fresh_.clear();
  }

  std::string_view bytes_;
  const std::vector<std::string_view>& texts_;
  std::array<bool, 256> is_anchor_{};
  std::vector<unsigned char> anchors_;
  std::array<std::vector<std::pair<std::size_t, std::size_t>>, 256> by_anchor_;  // (offset in text, text)
  std::size_t longest_ = 0;
  std::size_t scanned_ = 0;        // bytes looked at for anchors
  std::vector<Occurrence> found_;  // in order; those before next_ handed out
  std::size_t next_ = 0;
  std::vector<Occurrence> fresh_;
};

}  // namespace

LineSieve::LineSieve(const std::vector<std::optional<std::vector<std::string>>>& texts) {
  sifts_ = !texts.empty();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::uint32_t bit = std::uint32_t{1} << i;
    all_patterns_ |= bit;
    if (!texts[i] || texts[i]->empty()) {
      sifts_ = false;
      continue;
    }
    for (const std::string& text : *texts[i]) {
      if (text.empty()) {
        sifts_ = false;  // found in every line
        continue;
      }
      auto same = std::find_if(texts_.begin(), texts_.end(), [&](const Text& t) { return t.bytes == text; });
      if (same == texts_.end()) same = texts_.insert(texts_.end(), Text{text, 0});
      same->patterns |= bit;
    }
  }
}

std::vector<CandidateLine> LineSieve::candidates(std::string_view bytes, bool with_break) const {
  std::vector<CandidateLine> lines;
  if (!sifts_) {
    for (std::size_t pos = 0; pos < bytes.size();) {
      const LineSpan span = line_at(bytes, pos);
      lines.push_back({span, all_patterns_});
      pos = span.end;
    }
    return lines;
  }
  std::vector<std::string_view> texts;
  for (const Text& text : texts_) texts.push_back(text.bytes);
  Occurrences occurrences(bytes, texts);
  std::size_t cursor = 0;  // where the next line starts: everything before is sifted
  while (const Occurrence* first = occurrences.peek()) {
    if (first->at < cursor) {
      occurrences.pop();
      continue;
    }
    // The line holding it. A line always starts after an LF byte (alone or
    // ending a CR LF), so the line breaks are looked for from the last LF
    // before it, not from the cursor.
    const std::size_t lf = bytes.substr(cursor, first->at - cursor).rfind('\n');
    LineSpan span = line_at(bytes, lf == kNone ? cursor : cursor + lf + 1);
    while (span.end <= first->at) span = line_at(bytes, span.end);
    const std::size_t text_end = with_break ? span.end : span.text_end;
    std::uint32_t patterns = 0;
    for (const Occurrence* o = first; o && o->at < span.end; o = occurrences.peek()) {
      if (o->at + texts[o->text].size() <= text_end) patterns |= texts_[o->text].patterns;
      occurrences.pop();
    }
    if (patterns) lines.push_back({span, patterns});
    cursor = span.end;
  }
  return lines;
}

}  // namespace qv::watchers
