/*
 * Builds the shared opening of a swap note: the dropped card's name, its win rate to two places,
 * and the added card's name.
 */
#include "poolwright/wr_order.h"

#include "common/half_even_rounding.h"

namespace qv::poolwright {

std::string swap_note_opening(const Pool& pool, const PoolRow& drop, const PoolRow& add) {
  std::string note = "swapped ";
  note += pool[drop.card].name;
  note += " (" + qv::format_fixed(drop.wr, 2) + " WR) for ";
  note += pool[add.card].name;
  note += " (";
  return note;
}

}  // namespace qv::poolwright
