/*
 * Applies one pair table's win rates to rows: rerate edits them in place and rerated edits a copy.
 */
#include "poolwright/pair_ratings.h"

namespace qv::poolwright {

void rerate(const Pool& pool, Rows& rows, int table, PairRatingSource& source) {
  if (table < 0) return;
  for (PoolRow& row : rows) {
    PairRating entry = source.entry(table, pool, row);
    // Every row records the table, even one whose win rate stays set-wide.
    row.table = table;
    if (trusted(entry)) row.wr = entry.wr;
  }
}

Rows rerated(const Pool& pool, const Rows& rows, int table, PairRatingSource& source) {
  Rows out = rows;
  rerate(pool, out, table, source);
  return out;
}

}  // namespace qv::poolwright
