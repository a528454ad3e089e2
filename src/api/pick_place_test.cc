/*
 * Tests pack_size's fallback to fourteen cards and place_of_pick's division over several pack
 * sizes; each failure names its inputs.
 */
#include "api/pick_place.h"

#include <gtest/gtest.h>

namespace qv::api {
namespace {

TEST(PackSize, TheCardsOfTheFirstPickElseFourteen) {
  const struct {
    std::size_t seen, size;
  } cases[] = {{0, 14}, {15, 15}, {14, 14}, {8, 8}, {1, 1}};
  // Zero cards seen falls back to 14; any other count is used as it stands, 1 included.
  for (const auto& c : cases) EXPECT_EQ(pack_size(c.seen), c.size) << c.seen;
}

TEST(PlaceOfPick, PacksFillInTurnAndPicksCountFromOne) {
  const struct {
    std::size_t position, pack_size;
    PickPlace place;
  } cases[] = {
      {0, 14, {1, 1}},  {13, 14, {1, 14}}, {14, 14, {2, 1}}, {41, 14, {3, 14}}, {42, 14, {4, 1}},
      {14, 15, {1, 15}}, {15, 15, {2, 1}}, {0, 1, {1, 1}},   {2, 1, {3, 1}},
  };
  // Position 41 in packs of 14 is the last pick of pack 3, and 42 starts pack 4.
  for (const auto& c : cases) {
    PickPlace got = place_of_pick(c.position, c.pack_size);
    EXPECT_EQ(got, c.place) << "pick " << c.position << " in packs of " << c.pack_size << ": pack " << got.pack_num
                            << ", pick " << got.pick_num;
  }
}

}  // namespace
}  // namespace qv::api
