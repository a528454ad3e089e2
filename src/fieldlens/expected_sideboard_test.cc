/*
 * Tests expected_side_rows on fixed presences against various limits, including fractional and
 * non-positive ones, and checks that rows past the limit are never read.
 */
#include "fieldlens/expected_sideboard.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace qv::fieldlens {
namespace {

std::vector<size_t> rows_of(const std::vector<double>& presences, double limit) {
  return expected_side_rows(
      presences.size(), [&](size_t i) { return presences[i]; }, limit);
}

TEST(ExpectedSideboard, KeepsCommonCardsInIndexOrderUpToTheLimit) {
  // Rows 1 (24.9) and 3 (0) fall under 25; row 2, at exactly 25, is kept.
  const std::vector<double> side = {80, 24.9, 25, 0, 60, 30, 27, 26, 90};
  const struct {
    double limit;
    std::vector<size_t> rows;
  } cases[] = {
      {6, {0, 2, 4, 5, 6, 7}},
      {2, {0, 2}},
      {1, {0}},
      {100, {0, 2, 4, 5, 6, 7, 8}},
      {2.5, {0, 2, 4}},
      {0, {}},
      {-3, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(rows_of(side, c.limit), c.rows) << "limit " << c.limit;
}

TEST(ExpectedSideboard, ReadsNoRowPastTheLimit) {
  // The rows beyond the limit are never read, so a malformed one there does
  // not spoil the forecast.
  auto presence = [](size_t i) -> double {
    if (i >= 2) throw std::runtime_error("row read past the limit");
    return 50;
  };
  EXPECT_EQ(expected_side_rows(5, presence, 2), (std::vector<size_t>{0, 1}));
  // With a limit of 3, a third row is needed, so row 2 is read and throws.
  EXPECT_THROW(expected_side_rows(5, presence, 3), std::runtime_error);
}

}  // namespace
}  // namespace qv::fieldlens
