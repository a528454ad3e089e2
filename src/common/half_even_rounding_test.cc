#include "common/half_even_rounding.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Expected values are what CPython prints for the same expressions.
TEST(HalfEvenRounding, RoundsHalfToEvenOnTheBinaryValue) {
  struct Case {
    double x;
    int n;
    double want;
  } cases[] = {
      {2.675, 2, 2.67},   // 2.675 is just below the tie in binary
      {0.125, 2, 0.12},   // an exact tie goes to even
      {0.375, 2, 0.38},
      {1.5, 0, 2.0},
      {2.5, 0, 2.0},
      {-0.5, 0, -0.0},
      {0.6666666666666666, 3, 0.667},
      {1234.5, -1, 1230.0},
      {1235.0, -1, 1240.0},
  };
  for (const auto& c : cases) EXPECT_EQ(round_half_even(c.x, c.n), c.want) << c.x << " " << c.n;
  EXPECT_EQ(round_half_even(2.5), 2.0);
  EXPECT_EQ(round_half_even(3.5), 4.0);
  EXPECT_EQ(round_half_even(-2.5), -2.0);
}

TEST(HalfEvenRounding, FormatsFixedLikeFormatSpec) {
  EXPECT_EQ(format_fixed(0.125, 2), "0.12");
  EXPECT_EQ(format_fixed(2.675, 2), "2.67");
  EXPECT_EQ(format_fixed(0.0305, 3, true), "+0.030");
  EXPECT_EQ(format_fixed(-0.0004, 3, true), "-0.000");
  EXPECT_EQ(format_fixed(0.0, 3, true), "+0.000");
}

}  // namespace
}  // namespace qv
