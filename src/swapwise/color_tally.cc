/*
 * Keeps colour totals in first-seen order in a small vector, found by linear search, and sorts a
 * copy by count when asked.
 */
#include "swapwise/color_tally.h"

#include <algorithm>

namespace qv::swapwise {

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
    // Each character is wrapped as a one-letter view. Repeated letters add again, so "WW" with
    // amount 1 gives W a count of 2.
    if (allowed.find(c) != std::string_view::npos) add(std::string_view(&c, 1), amount);
  }
}

std::vector<std::string> ColorTally::most_counted() const {
  std::vector<std::pair<std::string, double>> sorted = entries_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> letters;
  for (auto& [l, n] : sorted) letters.push_back(l);
  return letters;
}

}  // namespace qv::swapwise
