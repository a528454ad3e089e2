/*
 * ColorTally keeps letter counts in the order letters were first counted, and canonical_pair takes
 * its two most counted letters and files them through color_pair. The other functions sort, check
 * and pair color letters by their place in kColorLetters.
 */
#include "common/colors.h"

#include <algorithm>

namespace qv {

// A linear search, and a new letter is appended at the end, so entries_ keeps first-counted order,
// which most_counted relies on to break ties.
void ColorTally::add(std::string_view letter, double amount) {
  for (auto& [l, n] : entries_) {
    if (l == letter) {
      n += amount;
      return;
    }
  }
  entries_.emplace_back(std::string(letter), amount);
}

void ColorTally::add_colors(std::string_view colors, std::string_view allowed, double amount) {
  for (char c : colors) {
    // A one-character view of `c`; add copies it into a std::string before the loop moves on.
    if (allowed.find(c) != std::string_view::npos) add(std::string_view(&c, 1), amount);
  }
}

std::vector<std::string> ColorTally::most_counted() const {
  std::vector<std::pair<std::string, double>> sorted = entries_;
  // stable_sort with a descending comparison: equal counts keep first-counted order, so G5, W5
  // gives G before W.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> letters;
  for (auto& [l, n] : sorted) letters.push_back(l);
  return letters;
}

std::string canonical_pair(const ColorTally& tally, std::string_view order) {
  std::vector<std::string> letters = tally.most_counted();
  // With fewer than two letters counted, no pair exists.
  if (letters.size() < 2) return "";
  // G5, W5, U1 gives G then W, which color_pair files as "WG" because W comes before G in `order`.
  return color_pair(letters[0], letters[1], order);
}

bool in_color_order(std::string_view letters, std::string& out, char& not_a_color) {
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
  // Positions in `order` decide the filing; a letter `order` lacks stays at npos and so goes after
  // any letter it holds.
  size_t a = order.find(first), b = order.find(second);
  if (first.size() != 1) a = std::string_view::npos;
  if (second.size() != 1) b = std::string_view::npos;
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
