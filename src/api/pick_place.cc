/*
 * Turns a pick's position into its pack and pick by division: position 14 in packs of 14 gives
 * pack 2, pick 1.
 */
#include "api/pick_place.h"

namespace qv::api {

std::size_t pack_size(std::size_t first_pick_cards_seen) {
  return first_pick_cards_seen > 0 ? first_pick_cards_seen : kDefaultPackSize;
}

PickPlace place_of_pick(std::size_t position, std::size_t pack_size) {
  return {position / pack_size + 1, position % pack_size + 1};
}

}  // namespace qv::api
