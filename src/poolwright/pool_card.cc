#include "poolwright/pool_card.h"

#include <algorithm>
#include <numeric>

namespace poolwright {

namespace {

// Gives equal keys one number, counting up in the order of the sorted keys.
template <typename Key, typename Set>
void number_by(Pool& pool, Key key, Set set) {
  std::vector<int> order(pool.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return key(pool[a]) < key(pool[b]); });
  int id = -1;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == 0 || key(pool[order[i - 1]]) != key(pool[order[i]])) ++id;
    set(pool[order[i]], id);
  }
}

}  // namespace

void number_cards(Pool& pool) {
  number_by(pool, [](const CardFacts& c) { return c.cid; }, [](CardFacts& c, int id) { c.cid_id = id; });
  number_by(pool, [](const CardFacts& c) { return c.name; }, [](CardFacts& c, int id) { c.name_id = id; });
}

int cid_count(const Pool& pool) {
  int n = 0;
  for (const CardFacts& c : pool) n = std::max(n, c.cid_id + 1);
  return n;
}

int name_count(const Pool& pool) {
  int n = 0;
  for (const CardFacts& c : pool) n = std::max(n, c.name_id + 1);
  return n;
}

Rows rows_of(const Pool& pool) {
  std::vector<int> first_of_cid(cid_count(pool), -1);
  Rows rows;
  rows.reserve(pool.size());
  for (int i = 0; i < static_cast<int>(pool.size()); ++i) {
    int& first = first_of_cid[pool[i].cid_id];
    if (first < 0) first = i;
    rows.push_back(PoolRow{i, pool[i].wr, -1, first});
  }
  return rows;
}

}  // namespace poolwright
