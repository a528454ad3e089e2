#include "api/colour_pair.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::api {
namespace {

TEST(ColourPair, ColourLettersTakeWubrgOrderOtherTextStaysAsWritten) {
  struct Case {
    std::string pair, ordered;
  } cases[] = {
      {"WU", "WU"}, {"GW", "WG"}, {"RW", "WR"}, {"GU", "UG"}, {"GB", "BG"}, {"RB", "BR"},
      {"GRW", "WRG"},     // a three-colour name orders the same way
      {"G", "G"},         {"", ""},
      {"gw", "gw"},       // not the tables' spelling: left for the builder to pass over
      {"G/W", "G/W"},     {"GWX", "GWX"},
  };
  for (const auto& c : cases) EXPECT_EQ(in_wubrg_order(c.pair), c.ordered) << c.pair;
}

}  // namespace
}  // namespace qv::api
