#include "watchers/line_breaks.h"

#include <array>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QV_LINE_BREAKS_SSE2 1
#endif

namespace qv::watchers {
namespace {

// Bytes that can start a line break: the ASCII breaks and the lead bytes of
// NEL (C2 85) and of LINE/PARAGRAPH SEPARATOR (E2 80 A8/A9).
constexpr std::array<bool, 256> kMayStartBreak = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {0x0A, 0x0B, 0x0C, 0x0D, 0x1C, 0x1D, 0x1E, 0xC2, 0xE2}) t[c] = true;
  return t;
}();

// Length of the line break starting at `i`, or 0 when none starts there.
std::size_t break_length(std::string_view b, std::size_t i) {
  const auto c = static_cast<unsigned char>(b[i]);
  switch (c) {
    case 0x0D:
      return (i + 1 < b.size() && b[i + 1] == '\n') ? 2 : 1;
    case 0xC2:
      return (i + 1 < b.size() && static_cast<unsigned char>(b[i + 1]) == 0x85) ? 2 : 0;
    case 0xE2:
      if (i + 2 < b.size() && static_cast<unsigned char>(b[i + 1]) == 0x80) {
        const auto third = static_cast<unsigned char>(b[i + 2]);
        if (third == 0xA8 || third == 0xA9) return 3;
      }
      return 0;
    default:
      return kMayStartBreak[c] ? 1 : 0;
  }
}

// The first byte at or after `i` that may start a line break, or the end.
// Lines run to kilobytes (game-state snapshots), so the bytes are looked at
// sixteen at a time where the processor allows.
std::size_t next_break_start(std::string_view b, std::size_t i) {
  const std::size_t n = b.size();
#ifdef QV_LINE_BREAKS_SSE2
  const __m128i from_lf = _mm_set1_epi8(0x0A), from_fs = _mm_set1_epi8(0x1C);
  const __m128i three = _mm_set1_epi8(3), two = _mm_set1_epi8(2);
  const __m128i c2 = _mm_set1_epi8(static_cast<char>(0xC2)), e2 = _mm_set1_epi8(static_cast<char>(0xE2));
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + i));
    // x - base <= span, unsigned: x is in [base, base + span].
    const __m128i lf_to_cr = _mm_sub_epi8(v, from_lf), fs_to_rs = _mm_sub_epi8(v, from_fs);
    __m128i hits = _mm_cmpeq_epi8(_mm_min_epu8(lf_to_cr, three), lf_to_cr);
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_min_epu8(fs_to_rs, two), fs_to_rs));
    hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(v, c2), _mm_cmpeq_epi8(v, e2)));
    if (const unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(hits)))
      return i + static_cast<std::size_t>(std::countr_zero(bits));
  }
#endif
  while (i < n && !kMayStartBreak[static_cast<unsigned char>(b[i])]) ++i;
  return i;
}

}  // namespace

LineSpan line_at(std::string_view bytes, std::size_t pos) {
  const std::size_t n = bytes.size();
  for (std::size_t i = next_break_start(bytes, pos); i < n; i = next_break_start(bytes, i + 1))
    if (std::size_t len = break_length(bytes, i)) return {pos, i, i + len};
  return {pos, n, n};
}

std::size_t complete_lines_length(std::string_view bytes) {
  // Walk back to the last byte that may belong to a break; a break is at most
  // three bytes long, so try each start up to two bytes before it.
  for (std::size_t end = bytes.size(); end > 0; --end) {
    const std::size_t last = end - 1;
    const std::size_t first = last >= 2 ? last - 2 : 0;
    for (std::size_t i = first; i <= last; ++i) {
      std::size_t len = break_length(bytes, i);
      if (len && i + len == end) return end;
      // A CR LF whose LF is at `last` ends at `end` too; covered by i = last-1.
    }
  }
  return 0;
}

}  // namespace qv::watchers
