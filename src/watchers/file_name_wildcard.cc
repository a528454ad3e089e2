#include "watchers/file_name_wildcard.h"

namespace qv::watchers {
namespace {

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

bool match_from(const std::u32string& p, std::size_t pi, const std::u32string& n, std::size_t ni) {
  // Iterative glob matching with one backtrack point for the last "*".
  std::size_t star = std::u32string::npos, star_n = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      star_n = ni;
    } else if (star != std::u32string::npos) {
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
  return FileNameWildcard(decode_file_name(pattern));
}

bool FileNameWildcard::matches(std::string_view name) const {
  return match_from(pattern_, 0, decode_file_name(name), 0);
}

}  // namespace qv::watchers
