#include "poolwright/pool_card.h"

#include <algorithm>
#include <functional>

namespace qv::poolwright {

namespace {

// Gives equal keys one number, counting up in the order each key is first
// met. An open-addressing table of card indices keeps it one pass over the
// pool, without the sort that a draft of tens of cards does not need.
template <typename Key, typename Hash, typename Set>
void number_by(Pool& pool, Key key, Hash hash, Set set) {
  size_t slots = 16;
  while (slots < pool.size() * 2) slots *= 2;
  std::vector<int> table(slots, -1);  // card index, -1 when free
  std::vector<int> ids(pool.size());
  int next_id = 0;
  for (size_t i = 0; i < pool.size(); ++i) {
    size_t at = hash(key(pool[i])) & (slots - 1);
    while (table[at] >= 0 && key(pool[table[at]]) != key(pool[i])) at = (at + 1) & (slots - 1);
    if (table[at] < 0) {
      table[at] = static_cast<int>(i);
      ids[i] = next_id++;
    } else {
      ids[i] = ids[table[at]];
    }
    set(pool[i], ids[i]);
  }
}

}  // namespace

void number_cards(Pool& pool) {
  number_by(
      pool, [](const CardFacts& c) { return c.cid; },
      [](long long cid) { return static_cast<size_t>(cid) * 0x9E3779B97F4A7C15ull >> 32; },
      [](CardFacts& c, int id) { c.cid_id = id; });
  number_by(
      pool, [](const CardFacts& c) { return c.name; }, std::hash<std::string_view>{},
      [](CardFacts& c, int id) { c.name_id = id; });
}

Rows rows_of(const Pool& pool) {
  std::vector<int> first_of_cid(pool.size(), -1);
  Rows rows;
  rows.reserve(pool.size());
  for (int i = 0; i < static_cast<int>(pool.size()); ++i) {
    int& first = first_of_cid[pool[i].cid_id];
    if (first < 0) first = i;
    rows.push_back(PoolRow{i, pool[i].wr, -1, first});
  }
  return rows;
}

}  // namespace qv::poolwright
