#include "common/json_text_scan.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QV_JSON_SCAN_SSE2 1
#endif

namespace qv {
namespace {

// A decimal below 10^308 stays below the largest double (about 1.8e308)
// once rounded.
constexpr std::int64_t kLargestFiniteExponent = 308;
// Exponent digits past this bound no longer change the answer.
constexpr std::int64_t kExponentBound = 1'000'000;

bool is_digit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0' <= 9u; }
bool is_exponent_letter(char c) { return c == 'e' || c == 'E'; }

// The start of the run of digits that ends at `end`.
std::size_t run_start(std::string_view text, std::size_t end) {
  while (end > 0 && is_digit(text[end - 1])) --end;
  return end;
}

// The end of the run of digits that starts at `start`.
std::size_t run_end(std::string_view text, std::size_t start) {
  while (start < text.size() && is_digit(text[start])) ++start;
  return start;
}

// Whether the number literal holding the digit at `at` is a float that may
// not fit a double: its value is below 10^(digits before the point +
// exponent). Wherever json.loads reads a number, a sign, a blank or a
// delimiter stands before it, so going back over the fraction, the point and
// the whole part finds its start; text with more digits or points before is
// no JSON that json.loads reads that far. Its fraction and exponent are taken
// as json.loads takes them: a point or an exponent letter with no digit after
// it ends the number.
bool literal_may_overflow(std::string_view text, std::size_t at) {
  std::size_t start = run_start(text, at + 1);
  if (start >= 2 && text[start - 1] == '.' && is_digit(text[start - 2])) start = run_start(text, start - 1);
  std::size_t i = run_end(text, start);
  const auto whole_digits = static_cast<std::int64_t>(i - start);
  bool is_float = false;
  if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
    is_float = true;
    i = run_end(text, i + 1);
  }
  std::int64_t exponent = 0;
  if (i < text.size() && is_exponent_letter(text[i])) {
    std::size_t j = i + 1;
    const bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    if (j < text.size() && is_digit(text[j])) is_float = true;
    for (; j < text.size() && is_digit(text[j]); ++j) {
      exponent = std::min(exponent * 10 + (text[j] - '0'), kExponentBound);
    }
    if (negative) exponent = -exponent;
  }
  return is_float && whole_digits + exponent > kLargestFiniteExponent;
}

// Whether a literal whose point or exponent letter stands in [from, to) may
// overflow: in every float literal one of them follows a digit.
bool range_may_overflow(std::string_view text, std::size_t from, std::size_t to) {
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i) {
    const char c = text[i];
    if ((c == '.' || is_exponent_letter(c)) && is_digit(text[i - 1]) && literal_may_overflow(text, i - 1)) return true;
  }
  return false;
}

}  // namespace

bool may_hold_overflowing_float(std::string_view text) {
  std::size_t at = 1;  // the first character follows no digit
#ifdef QV_JSON_SCAN_SSE2
  // A cached index runs to megabytes, read on every fetch: 64 bytes at a
  // time, each with the byte before it, and a closer look only at a block
  // where an exponent letter follows a digit, or that follows a stretch of
  // 64 digits. A literal long enough to overflow without an exponent (309
  // digits before its point) has such a stretch right before the block where
  // its digits end.
  const char* const data = text.data();
  const __m128i high_half = _mm_set1_epi8(static_cast<char>(0xF0)), digit_row = _mm_set1_epi8(0x30);
  const __m128i case_bit = _mm_set1_epi8(0x20), lower_e = _mm_set1_epi8('e');
  bool after_digits = false;
  for (; at + 64 <= text.size(); at += 64) {
    __m128i exponents = _mm_setzero_si128(), all_digits = _mm_set1_epi8(-1);
    for (std::size_t k = 0; k < 64; k += 16) {
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + k - 1));
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + k));
      // '0' to '?': the digits and six signs, close enough for a closer look.
      const __m128i digit_before = _mm_cmpeq_epi8(_mm_and_si128(before, high_half), digit_row);
      const __m128i exponent_letter = _mm_cmpeq_epi8(_mm_or_si128(here, case_bit), lower_e);
      exponents = _mm_or_si128(exponents, _mm_and_si128(digit_before, exponent_letter));
      all_digits = _mm_and_si128(all_digits, digit_before);
    }
    if ((after_digits || _mm_movemask_epi8(exponents) != 0) && range_may_overflow(text, at, at + 64)) return true;
    after_digits = _mm_movemask_epi8(all_digits) == 0xFFFF;
  }
#endif
  return range_may_overflow(text, at, text.size());
}

bool json_reads_as_utf8(std::string_view bytes) {
  // json.detect_encoding: a UTF-16 or UTF-32 byte order mark, or a zero byte
  // among the first two (ASCII in UTF-16 or UTF-32) when there are two bytes
  // or at least four.
  if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE")) return false;
  if (bytes.size() == 2 || bytes.size() >= 4) return bytes[0] != '\0' && bytes[1] != '\0';
  return true;
}

}  // namespace qv
