#include "poolwright/wr_order.h"

#include "common/py_round.h"

namespace poolwright {

std::string swap_note_opening(const Pool& pool, const PoolRow& drop, const PoolRow& add) {
  return "swapped " + pool[drop.card].name + " (" + qv::py_format_fixed(drop.wr, 2) + " WR) for " +
         pool[add.card].name + " (";
}

}  // namespace poolwright
