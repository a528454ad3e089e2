#include "common/colors.h"

#include <algorithm>

namespace qv {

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

std::string canonical_pair(const ColorTally& tally, std::string_view order) {
  std::vector<std::string> letters = tally.most_counted();
  if (letters.size() < 2) return "";
  letters.resize(2);
  std::stable_sort(letters.begin(), letters.end(), [order](const std::string& a, const std::string& b) {
    return order.find(a) < order.find(b);
  });
  return letters[0] + letters[1];
}

}  // namespace qv
