/*
 * Splits a deck's basic lands by color. Each splash color gets two lands, and the rest are shared
 * among the combo's other colors by how many of their symbols the main picks' mana costs hold. The
 * rounding is largest remainder, through share_by_largest_remainder.
 */
#include "poolwright/mana_base.h"

#include <algorithm>

#include "poolwright/splash.h"

namespace qv::poolwright {

namespace {

// Distinct one-byte letters of `text`, in order.
std::vector<std::string> distinct_letters(const std::string& text, const std::string& leave_out = "") {
  std::vector<std::string> out;
  for (char ch : text) {
    std::string letter(1, ch);
    // Letters in leave_out are skipped, so a splash color is never also counted as a main color.
    if (leave_out.find(ch) != std::string::npos) continue;
    if (std::find(out.begin(), out.end(), letter) == out.end()) out.push_back(letter);
  }
  return out;
}

}  // namespace

std::vector<LandShare> build_mana_base(const std::string& combo, const Pool& pool,
                                       const Rows& main_picks, const std::string& splash_colors,
                                       const DeckRules& rules) {
  std::vector<std::string> splash = distinct_letters(splash_colors);
  std::vector<std::string> main_only = distinct_letters(combo, splash_colors);
  long long main_total = rules.lands_total - 2 * static_cast<long long>(splash.size());

  std::vector<long long> pips(main_only.size(), 0);
  long long total_pips = 0;
  for (size_t i = 0; i < main_only.size(); ++i) {
    for (const PoolRow& row : main_picks) {
      const CardFacts& card = pool[row.card];
      if (!card.mana_cost_is_text) throw BadCard{"mana_cost of " + std::string(card.name) + " is not text"};
      pips[i] += count_of(card.mana_cost, main_only[i]);
    }
    total_pips += pips[i];
  }
  // Without any mana symbol the main colors weigh the same.
  if (total_pips == 0) {
    std::fill(pips.begin(), pips.end(), 1);
    total_pips = static_cast<long long>(pips.size());
  }

  // For example, with 17 lands and 14 white and 9 blue symbols, 17·14/23 ≈ 10.3 and 17·9/23 ≈ 6.7
  // round down to 10 and 6. The spare land goes to the larger remainder, giving W10 U7.
  std::vector<long long> floors = share_by_largest_remainder(pips, main_total, total_pips);

  std::vector<LandShare> out;
  for (size_t i = 0; i < main_only.size(); ++i) {
    // Main colors rounded to zero lands are left out of the result.
    if (floors[i] > 0) out.push_back({main_only[i], floors[i]});
  }
  for (const std::string& color : splash) out.push_back({color, 2});
  return out;
}

}  // namespace qv::poolwright
