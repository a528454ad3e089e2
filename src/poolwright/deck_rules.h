// The tunable numbers of a limited deck: deck size, curve target, creature and
// interaction floors, splash price and the color choices tried. The binding
// reads them from the module's attributes at each call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/colors.h"

namespace qv::poolwright {

struct CurveSlot {
  long long bucket = 0;
  long long count = 0;
};

using Curve = std::vector<CurveSlot>;

struct DeckRules {
  long long target_spells = 23;
  long long lands_total = 17;
  std::vector<std::string> color_combos = singles_and_pairs();
  Curve curve_target = {{1, 2}, {2, 6}, {3, 6}, {4, 4}, {5, 3}, {6, 2}};
  long long curve_total = 23;
  long long target_creatures = 15;
  long long min_creatures = 13;
  long long min_pool_for_combo = 18;
  long long interaction_min = 3;
  double interaction_iwd_thresh = 0.015;
  long long interaction_max_cmc = 4;
  long long max_splash_cards = 2;
  double splash_cost_per_card = 0.03;
  // Whether sums of win rates and curve distances add floats with the
  // compensation of the interpreter's sum() (CPython 3.12 on) or one after
  // the other; the binding passes what the running interpreter does.
  bool compensated_sum = true;
};

// The basic land of each color letter, in W, U, B, R, G order: the names a
// mana base is listed by.
struct BasicLand {
  std::string_view color;
  std::string_view name;
};
inline constexpr BasicLand kBasicLands[] = {
    {"W", "Plains"}, {"U", "Island"}, {"B", "Swamp"}, {"R", "Mountain"}, {"G", "Forest"}};

// Mana-value bucket 1 to 6 of a whole-number mana value.
int bucket_of(long long cmc);

// Shares `total` in proportion to `weights` (weight times total, divided by
// `weight_total`), cut to whole numbers; what is left goes one each to the
// largest remainders, ties in `weights` order.
std::vector<long long> share_by_largest_remainder(const std::vector<long long>& weights,
                                                  long long total, long long weight_total);

// Scales a curve to `total` cards with largest-remainder rounding: the counts
// add up to `total`, remainders handed out largest first, ties in key order.
Curve scale_curve(const Curve& target, long long total, long long curve_total);

// The count of `bucket` in `curve`, 0 when it has none.
long long curve_count(const Curve& curve, long long bucket);

}  // namespace qv::poolwright
