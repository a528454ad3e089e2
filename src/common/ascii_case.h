// ASCII case folding: only the letters A-Z and a-z change, whatever the
// locale, which is all Python's str.lower() and str.upper() do to ASCII text.
#pragma once

#include <string>

namespace qv {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

inline std::string ascii_lowered(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

inline std::string ascii_uppered(std::string text) {
  for (char& c : text) c = ascii_upper(c);
  return text;
}

}  // namespace qv
