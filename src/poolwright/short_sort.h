// A stable sort tuned for the short lists of a draft (tens of rows) that stays
// n log n for long ones: insertion sort, which needs no buffer, up to a few
// dozen rows; std::stable_sort beyond, where its buffer is cheap beside the
// quadratic moves insertion would make.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>

namespace qv::poolwright {

// Longest run sorted by insertion.
inline constexpr std::ptrdiff_t kInsertionSortLongest = 32;

template <typename It, typename Less>
void stable_sort_short(It first, It last, Less less) {
  if (std::distance(first, last) > kInsertionSortLongest) {
    std::stable_sort(first, last, less);
    return;
  }
  for (It i = first; i != last; ++i) {
    auto value = std::move(*i);
    It j = i;
    for (; j != first && less(value, *(j - 1)); --j) *j = std::move(*(j - 1));
    *j = std::move(value);
  }
}

}  // namespace qv::poolwright
