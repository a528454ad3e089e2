#include "swapwise/expected_threats.h"

#include <cmath>

#include <gtest/gtest.h>

namespace qv::swapwise {
namespace {

TEST(ExpectedThreats, BestUnseenFirstStableOnTies) {
  std::vector<RatedCandidate> table{{"a", 0.55}, {"b", 0.61}, {"c", 0.0}, {"d", 0.61}, {"e", 0.6}, {"f", 0.7}};
  EXPECT_EQ(expected_threats(table, {"f"}, 4), (std::vector<size_t>{1, 3, 4, 0}));
  EXPECT_EQ(expected_threats(table, {}, 10), (std::vector<size_t>{5, 1, 3, 4, 0, 2}));
}

TEST(ExpectedThreats, LimitIsASliceBound) {
  std::vector<RatedCandidate> table{{"a", 0.5}, {"b", 0.6}, {"c", 0.7}};
  EXPECT_EQ(expected_threats(table, {}, 0), (std::vector<size_t>{}));
  EXPECT_EQ(expected_threats(table, {}, -1), (std::vector<size_t>{2, 1}));
  EXPECT_EQ(expected_threats(table, {}, -5), (std::vector<size_t>{}));
}

TEST(ExpectedThreats, NotANumberSortsLast) {
  std::vector<RatedCandidate> table{{"a", NAN}, {"b", 0.1}};
  EXPECT_EQ(expected_threats(table, {}, 4), (std::vector<size_t>{1, 0}));
}

}  // namespace
}  // namespace qv::swapwise
