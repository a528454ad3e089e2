/*
 * Rerates rows in place from one pair table, stamping each row's table id and taking the pair win
 * rate only when trusted; rerated works on a copy.
 */
#include "poolwright/archetype_rating.h"

namespace poolwright {

void rerate(const Pool& pool, Rows& rows, int table, ArchetypeSource& source) {
  if (table < 0) return;
  for (PoolRow& row : rows) {
    ArchetypeEntry entry = source.entry(table, pool, row);
    row.table = table;
    if (trusted(entry)) row.wr = entry.wr;
  }
}

Rows rerated(const Pool& pool, const Rows& rows, int table, ArchetypeSource& source) {
  Rows out = rows;
  rerate(pool, out, table, source);
  return out;
}

}  // namespace poolwright
