// Orderings of rows by win rate that every step of the deck builder shares:
// stable, so equal win rates keep the order the rows came in.
#pragma once

#include <algorithm>
#include <string>

#include "poolwright/pool_card.h"
#include "poolwright/short_sort.h"

namespace qv::poolwright {

// Sorts rows by win rate, highest first; equal win rates keep their order.
inline void sort_best_first(Rows::iterator first, Rows::iterator last) {
  stable_sort_short(first, last, [](const PoolRow& a, const PoolRow& b) { return a.wr > b.wr; });
}
inline void sort_best_first(Rows& rows) { sort_best_first(rows.begin(), rows.end()); }

// The position of the first row with the lowest win rate among the rows that
// `keep` accepts, or -1 when it accepts none.
template <typename Keep>
int weakest_position(const Rows& rows, Keep keep) {
  int found = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (!keep(rows[i])) continue;
    if (found < 0 || rows[i].wr < rows[found].wr) found = i;
  }
  return found;
}

// Removes the first row equal to `row`, as removing a value from a list does.
inline void remove_first_equal(Rows& rows, const PoolRow& row) {
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    if (it->same_as == row.same_as) {
      rows.erase(it);
      return;
    }
  }
}

// "swapped <drop> (<wr> WR) for <add> (" — the opening every swap note shares.
std::string swap_note_opening(const Pool& pool, const PoolRow& drop, const PoolRow& add);

}  // namespace qv::poolwright
