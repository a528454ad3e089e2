#include "watchers/file_name_wildcard.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include "common/ascii_case.h"

namespace qv::watchers {
namespace {

// On Windows the interpreter's fnmatch compares os.path.normcase() of both
// the wildcard and the name: the invariant locale's lower case of the UTF-16
// text. Elsewhere case counts.
#ifdef _WIN32
constexpr bool kFoldsCase = true;
#else
constexpr bool kFoldsCase = false;
#endif

// An ASCII character as the comparison sees it: letters lower-cased where
// case does not count, which is all the invariant lower case does to ASCII.
unsigned char ascii_folded(unsigned char c) {
  return kFoldsCase ? static_cast<unsigned char>(qv::ascii_lower(static_cast<char>(c))) : c;
}

// Whether ASCII `name_part` equals `folded_literal`, a wildcard's literal
// text already folded.
bool same_ascii(std::string_view name_part, std::string_view folded_literal) {
  if (!kFoldsCase) return name_part == folded_literal;
  for (std::size_t i = 0; i < name_part.size(); ++i)
    if (ascii_folded(static_cast<unsigned char>(name_part[i])) != static_cast<unsigned char>(folded_literal[i]))
      return false;
  return true;
}

#ifdef _WIN32
// The invariant lower case of `text`, mapped over its UTF-16 units as
// os.path.normcase maps them; `text` unchanged when Windows cannot map it.
std::u32string folded(const std::u32string& text) {
  std::wstring units;
  units.reserve(text.size());
  for (char32_t cp : text) {
    if (cp >= 0x10000) {
      units.push_back(static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<wchar_t>(cp));
    }
  }
  if (units.empty()) return text;
  const int size = static_cast<int>(units.size());
  const int mapped_size =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, units.data(), size, nullptr, 0, nullptr, nullptr, 0);
  if (mapped_size <= 0) return text;
  std::wstring mapped(static_cast<std::size_t>(mapped_size), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, units.data(), size, mapped.data(), mapped_size, nullptr,
                    nullptr, 0) != mapped_size)
    return text;
  std::u32string out;
  out.reserve(mapped.size());
  for (std::size_t i = 0; i < mapped.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(mapped[i]);
    const char32_t next = i + 1 < mapped.size() ? static_cast<char16_t>(mapped[i + 1]) : 0;
    if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
      out.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
      ++i;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}
#else
std::u32string folded(std::u32string text) { return text; }
#endif

// Length of the valid UTF-8 sequence at `i` and its code point, or 0.
std::size_t valid_sequence(std::string_view b, std::size_t i, char32_t& cp) {
  const auto c0 = static_cast<unsigned char>(b[i]);
  auto cont = [&](std::size_t k) {
    return i + k < b.size() && (static_cast<unsigned char>(b[i + k]) & 0xC0) == 0x80;
  };
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(b[i + k]) & 0x3F; };
  if (c0 < 0x80) {
    cp = c0;
    return 1;
  }
  if (c0 >= 0xC2 && c0 <= 0xDF && cont(1)) {
    cp = ((c0 & 0x1F) << 6) | at(1);
    return 2;
  }
  if (c0 >= 0xE0 && c0 <= 0xEF && cont(1) && cont(2)) {
    cp = ((c0 & 0x0F) << 12) | (at(1) << 6) | at(2);
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return 3;
  }
  if (c0 >= 0xF0 && c0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
    cp = ((c0 & 0x07) << 18) | (at(1) << 12) | (at(2) << 6) | at(3);
    if (cp < 0x10000 || cp > 0x10FFFF) return 0;
    return 4;
  }
  return 0;
}

template <typename Pattern, typename Name>
bool match_from(const Pattern& p, std::size_t pi, const Name& n, std::size_t ni) {
  // Iterative glob matching with one backtrack point for the last "*".
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t star = kNone, star_n = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == static_cast<char32_t>(n[ni]))) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      star_n = ni;
    } else if (star != kNone) {
      pi = star + 1;
      ni = ++star_n;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

}  // namespace

std::u32string decode_file_name(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    if (std::size_t len = valid_sequence(bytes, i, cp)) {
      out.push_back(cp);
      i += len;
    } else {
      out.push_back(0xDC00 + static_cast<unsigned char>(bytes[i]));
      ++i;
    }
  }
  return out;
}

std::optional<FileNameWildcard> FileNameWildcard::parse(std::string_view pattern) {
  if (pattern.find('[') != std::string_view::npos) return std::nullopt;
  return FileNameWildcard(folded(decode_file_name(pattern)));
}

FileNameWildcard::FileNameWildcard(std::u32string pattern) : pattern_(std::move(pattern)) {
  auto literal_ascii = [](char32_t c) { return c < 0x80 && c != U'*' && c != U'?'; };
  std::size_t h = 0;
  while (h < pattern_.size() && literal_ascii(pattern_[h])) head_.push_back(static_cast<char>(pattern_[h++]));
  if (h == pattern_.size()) return;  // no wildcard at all: the full match decides
  std::size_t t = pattern_.size();
  while (t > h && literal_ascii(pattern_[t - 1])) --t;
  for (std::size_t i = t; i < pattern_.size(); ++i) tail_.push_back(static_cast<char>(pattern_[i]));
}

bool FileNameWildcard::matches(std::string_view name) const {
  const bool ends_differ = name.size() < head_.size() + tail_.size() ||
                           !same_ascii(name.substr(0, head_.size()), head_) ||
                           !same_ascii(name.substr(name.size() - tail_.size()), tail_);
  // Where case does not count a non-ASCII character may fold to an ASCII
  // one, so the ends settle only ASCII names there.
  if (ends_differ && !kFoldsCase) return false;
  // Most names are ASCII: their bytes, folded where case does not count, are
  // their code points, and only the part between the literal head and tail
  // is left to match.
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x80) return match_from(pattern_, 0, folded(decode_file_name(name)), 0);
  if (ends_differ) return false;
  struct AsciiMiddle {
    std::string_view s;
    std::size_t size() const { return s.size(); }
    unsigned char operator[](std::size_t i) const { return ascii_folded(static_cast<unsigned char>(s[i])); }
  };
  struct PatternMiddle {
    const std::u32string& p;
    std::size_t from, to;
    std::size_t size() const { return to - from; }
    char32_t operator[](std::size_t i) const { return p[from + i]; }
  };
  const PatternMiddle middle{pattern_, head_.size(), pattern_.size() - tail_.size()};
  if (middle.size() == 1 && middle[0] == U'*') return true;
  return match_from(middle, 0, AsciiMiddle{name.substr(head_.size(), name.size() - head_.size() - tail_.size())}, 0);
}

}  // namespace qv::watchers
