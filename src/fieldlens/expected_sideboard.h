// What an archetype's sideboard typically holds, as a forecast of what to
// play around after game one: the cards that enough of its lists bring, in the
// index's order (most common first).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace qv::fieldlens {

// The lowest presence (share of lists, 0 to 100) of a sideboard card worth
// expecting, and how many the forecast shows unless told otherwise.
inline constexpr double kMinSidePresence = 25;
inline constexpr long long kDefaultSideLimit = 6;

// The positions of the sideboard rows worth expecting among `row_count`
// rows: those whose presence (`presence(i)`, asked in order and no further
// than needed) is at least kMinSidePresence, at most `limit` of them; none
// when `limit` is 0 or less. Whatever `presence` throws passes through.
std::vector<size_t> expected_side_rows(size_t row_count, const std::function<double(size_t)>& presence,
                                       double limit);

}  // namespace qv::fieldlens
