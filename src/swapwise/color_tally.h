// Colour counts that remember which letter was counted first, so that ties
// between equal counts are broken by first appearance.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::swapwise {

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

}  // namespace qv::swapwise
