/*
 * Mana-value buckets and the largest-remainder sharing that scales the curve target to a number of
 * slots. scale_curve uses the slot counts as weights, shares the total among them and writes the
 * shares back onto copies of the slots, keeping their buckets.
 */
#include "poolwright/deck_rules.h"

#include <algorithm>
#include <cmath>

#include "poolwright/short_sort.h"

namespace qv::poolwright {

// Mana value 0 or below falls in bucket 1, 7 and above in bucket 6.
int bucket_of(long long cmc) { return static_cast<int>(std::clamp<long long>(cmc, 1, 6)); }

std::vector<long long> share_by_largest_remainder(const std::vector<long long>& weights,
                                                  long long total, long long weight_total) {
  std::vector<long long> floors(weights.size(), 0);
  std::vector<double> fracts(weights.size(), 0.0);
  long long assigned = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    // Multiply first, then divide, as whole numbers are in the interpreter.
    double raw = static_cast<double>(weights[i] * total) / static_cast<double>(weight_total);
    double whole = std::trunc(raw);
    floors[i] = static_cast<long long>(whole);
    fracts[i] = raw - whole;
    assigned += floors[i];
  }
  std::vector<size_t> order(weights.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable, so equal remainders keep weights order and the earlier weight wins a tie.
  stable_sort_short(order.begin(), order.end(), [&](size_t a, size_t b) { return fracts[a] > fracts[b]; });
  long long diff = total - assigned;
  // With {10, 10}, total 17, weight total 20: each raw share is 8.5, floors 8 and 8, diff 1 goes
  // to the first, giving {9, 8}.
  for (long long i = 0; i < diff && i < static_cast<long long>(order.size()); ++i) floors[order[i]] += 1;
  return floors;
}

Curve scale_curve(const Curve& target, long long total, long long curve_total) {
  std::vector<long long> weights;
  weights.reserve(target.size());
  for (const CurveSlot& slot : target) weights.push_back(slot.count);
  std::vector<long long> counts = share_by_largest_remainder(weights, total, curve_total);
  Curve out = target;
  for (size_t i = 0; i < out.size(); ++i) out[i].count = counts[i];
  return out;
}

// Linear scan, first slot with the bucket wins.
long long curve_count(const Curve& curve, long long bucket) {
  for (const CurveSlot& slot : curve) {
    if (slot.bucket == bucket) return slot.count;
  }
  return 0;
}

}  // namespace qv::poolwright
