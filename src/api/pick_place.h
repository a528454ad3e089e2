// Where a pick of a stored draft sits: its pack and its pick within the pack,
// both counted from 1, read from the pick's position in the draft's list of
// picks. Every pack of one draft is taken to hold the same number of cards.
#pragma once

#include <cstddef>

namespace qv::api {

// Cards in a pack while a draft's own snapshots do not tell.
inline constexpr std::size_t kDefaultPackSize = 14;

// The pack size of a draft: the number of cards seen at its first snapshot of
// a first pick that shows any, or 0 when none does (the default then holds).
std::size_t pack_size(std::size_t first_pick_cards_seen);

struct PickPlace {
  std::size_t pack_num = 0;
  std::size_t pick_num = 0;
  bool operator==(const PickPlace&) const = default;
};

// The place of the pick at `position` (0 for the first pick) in packs of
// `pack_size` cards; `pack_size` is never 0 (see pack_size()).
PickPlace place_of_pick(std::size_t position, std::size_t pack_size);

}  // namespace qv::api
