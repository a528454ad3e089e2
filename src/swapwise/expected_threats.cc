#include "swapwise/expected_threats.h"

#include <algorithm>
#include <cmath>

namespace qv::swapwise {

std::vector<size_t> expected_threats(const std::vector<RatedCandidate>& table,
                                     const std::set<std::string>& seen_lower, long long limit) {
  std::vector<size_t> picks;
  for (size_t i = 0; i < table.size(); ++i) {
    if (!seen_lower.count(table[i].name_lower)) picks.push_back(i);
  }
  // Highest rating first; a rating that is not a number sorts last.
  auto rank = [&table](size_t i) {
    double r = table[i].gih_wr;
    return std::isnan(r) ? -INFINITY : r;
  };
  std::stable_sort(picks.begin(), picks.end(), [&](size_t a, size_t b) { return rank(a) > rank(b); });
  const long long n = static_cast<long long>(picks.size());
  long long keep = limit < 0 ? std::max(0LL, n + limit) : std::min(n, limit);
  picks.resize(static_cast<size_t>(keep));
  return picks;
}

}  // namespace qv::swapwise
