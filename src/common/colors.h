// The five color letters of the game and what is built on them: a card's
// colors, a deck's color choice ("WU") and a pair are all written with these
// letters in their fixed order W, U, B, R, G; counting letters over cards and
// naming the two most counted as a color pair.
#pragma once

#include <cstdint>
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

// The bit of each color letter (W 1, U 2, B 4, R 8, G 16) and one more for
// any other character, which no color choice allows.
inline constexpr uint32_t kNotAColorBit = 1u << 5;

inline uint32_t color_bits(std::string_view letters) {
  uint32_t bits = 0;
  for (char ch : letters) {
    size_t at = kColorLetters.find(ch);
    bits |= at == std::string_view::npos ? kNotAColorBit : 1u << at;
  }
  return bits;
}

// The distinct letters of `letters` in W, U, B, R, G order ("GW" gives "WG").
// On a character that is not a color letter, returns false and leaves that
// character in `not_a_color`.
bool in_color_order(std::string_view letters, std::string& out, char& not_a_color);

// Two letters as a pair is filed: in the order of `order` (W, U, B, R, G
// unless a caller tunes it), "GW" -> "WG". A letter that `order` lacks goes
// after one it holds; two such keep their order.
std::string color_pair(std::string_view first, std::string_view second, std::string_view order = kColorLetters);

// Every single color, then every pair of two, each in W, U, B, R, G order:
// W U B R G WU WB WR WG UB UR UG BR BG RG.
std::vector<std::string> singles_and_pairs();

}  // namespace qv
