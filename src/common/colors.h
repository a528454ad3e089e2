// The five color letters of the game and what is built on them: counting
// letters over cards, and naming the two most counted as a color pair.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// The five color letters in the game's own order (white, blue, black, red,
// green); a color pair is always written in this order.
inline constexpr std::string_view kColorLetters = "WUBRG";

inline bool is_color_letter(char c) { return kColorLetters.find(c) != std::string_view::npos; }

// Color counts that remember which letter was counted first, so that ties
// between equal counts are broken by first appearance.
class ColorTally {
 public:
  void add(std::string_view letter, double amount);
  // Adds `amount` for each character of `colors` that is one of `allowed`.
  void add_colors(std::string_view colors, std::string_view allowed, double amount);
  // The letters from the most counted to the least; equal counts keep the
  // order in which they were first counted.
  std::vector<std::string> most_counted() const;
  const std::vector<std::pair<std::string, double>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, double>> entries_;
};

// The two most counted letters written in the order of `order` (normally
// kColorLetters), or "" when fewer than two letters were counted.
std::string canonical_pair(const ColorTally& tally, std::string_view order);

}  // namespace qv
