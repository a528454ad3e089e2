#include "poolwright/archetype_rating.h"

namespace poolwright {

Rows rerated(const Pool& pool, const Rows& rows, int table, ArchetypeSource& source) {
  if (table < 0) return rows;
  Rows out;
  out.reserve(rows.size());
  for (const PoolRow& row : rows) {
    ArchetypeEntry entry = source.entry(table, pool, row);
    PoolRow copy = row;
    copy.table = table;
    if (trusted(entry)) copy.wr = entry.wr;
    out.push_back(copy);
  }
  return out;
}

}  // namespace poolwright
