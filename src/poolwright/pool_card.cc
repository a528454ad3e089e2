#include "poolwright/pool_card.h"

namespace poolwright {

Rows rows_of(const Pool& pool) {
  Rows rows;
  rows.reserve(pool.size());
  for (int i = 0; i < static_cast<int>(pool.size()); ++i) {
    int same_as = i;
    for (int j = 0; j < i; ++j) {
      if (pool[j].cid == pool[i].cid) {
        same_as = j;
        break;
      }
    }
    rows.push_back(PoolRow{i, pool[i].wr, -1, same_as});
  }
  return rows;
}

bool fits_combo(const std::string& colors, const std::string& combo) {
  return colors.find_first_not_of(combo) == std::string::npos;
}

}  // namespace poolwright
