// The opponent's best cards not yet seen, forecast from the opponent's
// colour-pair ratings.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace qv::swapwise {

// A rated card of the opponent's table, in table order.
struct RatedCandidate {
  std::string name_lower;
  double gih_wr = 0;
};

// Positions (into `table`) of at most `limit` candidates, best first, leaving
// out names already seen (lower case). `limit` is taken as a slice bound: a
// negative limit drops that many from the end.
std::vector<size_t> expected_threats(const std::vector<RatedCandidate>& table,
                                     const std::set<std::string>& seen_lower, long long limit);

}  // namespace qv::swapwise
