/*
 * Ranks rating positions with a stable sort, then walks them best first, keeping unseen ones until
 * the limit is reached.
 */
#include "swapwise/expected_threats.h"

#include <algorithm>
#include <cmath>

namespace qv::swapwise {

std::vector<size_t> expected_threats(const std::vector<double>& ratings,
                                     const std::function<bool(size_t)>& seen, long long limit) {
  std::vector<size_t> order(ratings.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // NaN maps to minus infinity, so it sorts last and the comparator stays a strict weak order.
  auto rank = [&ratings](size_t i) { return std::isnan(ratings[i]) ? -INFINITY : ratings[i]; };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) > rank(b); });
  std::vector<size_t> picks;
  for (size_t i : order) {
    if (limit >= 0 && static_cast<long long>(picks.size()) >= limit) break;
    if (!seen(i)) picks.push_back(i);
  }
  // A negative limit never stops the walk. Instead it trims that many from the end afterwards,
  // e.g. 3 picks with -1 leaves 2.
  if (limit < 0) picks.resize(static_cast<size_t>(std::max(0LL, static_cast<long long>(picks.size()) + limit)));
  return picks;
}

}  // namespace qv::swapwise
