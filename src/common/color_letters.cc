/*
 * Puts color letters in the fixed order of kColorLetters: in_color_order sorts and merges them
 * through a bitmask, color_pair files two letters by a given order, and singles_and_pairs lists
 * every one- and two-letter choice.
 */
#include "common/color_letters.h"

namespace qv {

bool in_color_order(std::string_view letters, std::string& out, char& not_a_color) {
  // The bitmask merges repeats and sorts at once: "WUW" gives bits 3, which reads back as "WU".
  uint32_t bits = color_bits(letters);
  if (bits & kNotAColorBit) {
    for (char ch : letters) {
      if (kColorLetters.find(ch) == std::string_view::npos) {
        not_a_color = ch;
        break;
      }
    }
    return false;
  }
  out.clear();
  for (size_t i = 0; i < kColorLetters.size(); ++i) {
    if (bits & (1u << i)) out += kColorLetters[i];
  }
  return true;
}

std::string color_pair(std::string_view first, std::string_view second, std::string_view order) {
  size_t a = order.find(first), b = order.find(second);
  // A string longer than one letter could be found in `order` as a substring, so it counts as
  // absent.
  if (first.size() != 1) a = std::string_view::npos;
  if (second.size() != 1) b = std::string_view::npos;
  // npos is the largest size_t, so an absent letter goes last; with both absent, b < a is false
  // and the given order stays.
  return b < a ? std::string(second) + std::string(first) : std::string(first) + std::string(second);
}

std::vector<std::string> singles_and_pairs() {
  std::vector<std::string> out;
  for (char c : kColorLetters) out.emplace_back(1, c);
  for (size_t i = 0; i < kColorLetters.size(); ++i) {
    for (size_t j = i + 1; j < kColorLetters.size(); ++j) out.push_back({kColorLetters[i], kColorLetters[j]});
  }
  return out;
}

}  // namespace qv
