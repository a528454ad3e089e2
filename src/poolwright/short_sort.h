// A stable sort for the short lists of a draft (tens of rows): insertion
// sort, which needs no buffer, where std::stable_sort allocates one per call.
#pragma once

#include <utility>

namespace poolwright {

template <typename It, typename Less>
void stable_sort_short(It first, It last, Less less) {
  for (It i = first; i != last; ++i) {
    auto value = std::move(*i);
    It j = i;
    for (; j != first && less(value, *(j - 1)); --j) *j = std::move(*(j - 1));
    *j = std::move(value);
  }
}

}  // namespace poolwright
