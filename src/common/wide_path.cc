/*
 * Converts the file-system bytes of a path into UTF-16 units and back. utf16_path decodes strict
 * UTF-8 but lets an encoded surrogate through as a single unit. utf8_path joins a high unit
 * followed by a low one into one four-byte sequence. It writes every other unit, a lone surrogate
 * included, as its own sequence, so each function undoes the other.
 */
#include "common/wide_path.h"

namespace qv {

std::optional<std::u16string> utf16_path(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t cp = lead;
    char32_t least = 0;
    // F5 and above fall to the next branch, where the check against 0xEF refuses them.
    if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, cp = lead & 0x07, least = 0x10000;
    } else if (lead >= 0xE0) {
      if (lead > 0xEF) return std::nullopt;
      extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xC2) {
      extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0x80) {
      return std::nullopt;
    }
    // The sequence's last byte, at i + extra, must lie inside the text: with "\xE2\x82", i = 0 and
    // extra = 2, so it is refused.
    if (i + extra >= bytes.size()) return std::nullopt;  // a cut sequence
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      // Every following byte must be a continuation byte of the form 10xxxxxx, so "\xE2(\xA1"
      // fails at '('.
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    // least refuses overlong forms: E0 80 AF decodes to 0x2F, below 0x800. F4 90 80 80 decodes to
    // 0x110000, past the top.
    if (cp < least || cp > 0x10FFFF) return std::nullopt;
    i += 1 + extra;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // U+1F0A1 less 0x10000 is 0xF0A1, which gives high unit 0xD83C and low unit 0xDCA1.
      units.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      // ED B0 80 decodes to 0xDC00 and is kept as that one unit.
      units.push_back(static_cast<char16_t>(cp));  // lone surrogates pass as they are
    }
  }
  return units;
}

std::string utf8_path(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t cp = units[i];
    const bool high = cp >= 0xD800 && cp <= 0xDBFF;
    // Only a high unit followed at once by a low unit is joined. A lone unit falls to the
    // three-byte branch, as ED-led bytes utf16_path takes back.
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // ++i consumes the low unit, so the loop skips past it.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (cp < 0x80) {
      bytes.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return bytes;
}

}  // namespace qv
