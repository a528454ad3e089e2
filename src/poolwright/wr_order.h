// Orderings of rows by win rate that every step of the deck builder shares:
// stable, so equal win rates keep the order the rows came in.
#pragma once

#include <algorithm>
#include <string>

#include "poolwright/pool_card.h"

namespace poolwright {

// Sorts rows by win rate, highest first; equal win rates keep their order.
inline void sort_best_first(Rows& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const PoolRow& a, const PoolRow& b) { return a.wr > b.wr; });
}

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

inline bool holds_cid(const Pool& pool, const Rows& rows, long long cid) {
  for (const PoolRow& r : rows) {
    if (pool[r.card].cid == cid) return true;
  }
  return false;
}

// "swapped <drop> (<wr> WR) for <add> (" — the opening every swap note shares.
std::string swap_note_opening(const Pool& pool, const PoolRow& drop, const PoolRow& add);

}  // namespace poolwright
