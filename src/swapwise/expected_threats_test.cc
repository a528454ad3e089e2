/*
 * Exercises expected_threats on small rating tables: order and ties, how far seen is asked,
 * negative and zero limits, and NaN.
 */
#include "swapwise/expected_threats.h"

#include <cmath>
#include <set>

#include <gtest/gtest.h>

namespace qv::swapwise {
namespace {

auto seen_in(std::set<size_t> seen) {
  return [seen](size_t i) { return seen.count(i) > 0; };
}

TEST(ExpectedThreats, BestUnseenFirstStableOnTies) {
  std::vector<double> table{0.55, 0.61, 0.0, 0.61, 0.6, 0.7};
  // The tie at 0.61 keeps table order, 1 then 3. Position 5 (0.7) is seen and skipped, and the
  // limit of 4 stops the walk before position 2 (0.0).
  EXPECT_EQ(expected_threats(table, seen_in({5}), 4), (std::vector<size_t>{1, 3, 4, 0}));
  EXPECT_EQ(expected_threats(table, seen_in({}), 10), (std::vector<size_t>{5, 1, 3, 4, 0, 2}));
}

TEST(ExpectedThreats, AsksOnlyAsFarAsNeeded) {
  std::vector<double> table{0.5, 0.6, 0.7, 0.8};
  std::vector<size_t> asked;
  auto seen = [&asked](size_t i) {
    asked.push_back(i);
    return i == 3;
  };
  EXPECT_EQ(expected_threats(table, seen, 2), (std::vector<size_t>{2, 1}));
  // seen is asked in rank order, 3 then 2 then 1. Once two picks exist, the loop breaks before
  // asking about 0.
  EXPECT_EQ(asked, (std::vector<size_t>{3, 2, 1}));
}

TEST(ExpectedThreats, LimitIsASliceBound) {
  std::vector<double> table{0.5, 0.6, 0.7};
  EXPECT_EQ(expected_threats(table, seen_in({}), 0), (std::vector<size_t>{}));
  EXPECT_EQ(expected_threats(table, seen_in({}), -1), (std::vector<size_t>{2, 1}));
  // With -1 the walk keeps all unseen picks, 2 and 0, then drops the last one.
  EXPECT_EQ(expected_threats(table, seen_in({1}), -1), (std::vector<size_t>{2}));
  EXPECT_EQ(expected_threats(table, seen_in({}), -5), (std::vector<size_t>{}));
}

TEST(ExpectedThreats, NotANumberSortsLast) {
  std::vector<double> table{NAN, 0.1};
  EXPECT_EQ(expected_threats(table, seen_in({}), 4), (std::vector<size_t>{1, 0}));
}

}  // namespace
}  // namespace qv::swapwise
