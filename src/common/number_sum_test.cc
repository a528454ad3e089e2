/*
 * Checks NumberSum against the interpreter's sum(): plain and compensated float addition, the
 * switch from int to float totals, and infinities and signed zero.
 */
#include "common/number_sum.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

double sum_of(const std::vector<double>& xs, bool compensated) {
  NumberSum s(compensated);
  for (double x : xs) s.add(x);
  return s.value();
}

// Expected values are what sum() gives on CPython 3.11 and on 3.12+.
TEST(NumberSum, FollowsTheInterpretersSummation) {
  std::vector<double> tenths(10, 0.1);
  EXPECT_EQ(sum_of(tenths, false), 0.9999999999999999);
  EXPECT_EQ(sum_of(tenths, true), 1.0);
  // Compensated: 1e100 + 1 rounds to 1e100 but keeps 1 in the compensation, and -1e100 cancels the
  // total to 0, so value() gives 0 + 1 = 1.
  std::vector<double> cancelling = {1e100, 1.0, -1e100};
  EXPECT_EQ(sum_of(cancelling, false), 0.0);
  EXPECT_EQ(sum_of(cancelling, true), 1.0);
}

TEST(NumberSum, IntsStayWholeUntilAFloatArrives) {
  NumberSum s(true);
  s.add(2LL);
  s.add(3LL);
  EXPECT_FALSE(s.is_float());
  EXPECT_EQ(s.int_value(), 5);
  s.add(0.5);
  s.add(1LL);
  EXPECT_TRUE(s.is_float());
  EXPECT_EQ(s.value(), 6.5);
}

TEST(NumberSum, KeepsInfinitiesAndTheSignOfZero) {
  // The second add makes the total inf and the compensation -inf, which value() drops as not
  // finite, so the result stays inf.
  EXPECT_EQ(sum_of({1e308, 1e308}, true), INFINITY);
  NumberSum neg(true);
  neg.add(-0.0);
  EXPECT_FALSE(std::signbit(neg.value()));  // 0 + -0.0 is 0.0 in Python too
}

}  // namespace
}  // namespace qv
