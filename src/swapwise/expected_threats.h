// The opponent's best cards not yet seen, forecast from the opponent's
// color-pair ratings.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace qv::swapwise {

// Positions of at most `limit` rated cards, best rating first (equal ratings
// keep table order, a rating that is not a number comes last), leaving out the
// cards `seen(i)` says the opponent has already shown; `seen` is asked only
// as far as needed. `limit` is taken as a slice bound: a negative limit drops
// that many from the end.
std::vector<size_t> expected_threats(const std::vector<double>& ratings,
                                     const std::function<bool(size_t)>& seen, long long limit);

}  // namespace qv::swapwise
