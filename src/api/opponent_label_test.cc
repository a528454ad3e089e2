#include "api/opponent_label.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::api {
namespace {

TEST(OpponentLabel, ConfidenceRoundsToTheNearestWholePercent) {
  struct Case {
    double confidence;
    std::string percent;
  } cases[] = {
      {0.57, "57"},   // 56.99999999999999 as a double: rounded up, not cut to 56
      {0.58, "58"},   {0.93, "93"},  {0.4, "40"},   {1.0, "100"},
      {0.999, "100"}, {0.756, "76"}, {0.754, "75"},
      {0.565, "56"},  // 56.49999999999999: stays below the half
      {0.125, "12"},  // exactly 12.5: half to even, as round() does
      {0.135, "14"},  // exactly 13.5: half to even
      {0.0, "0"},     {-0.001, "0"},  // never "-0"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(opponent_label("Izzet Prowess", c.confidence), "Izzet Prowess (" + c.percent + "%)") << c.confidence;
  }
}

TEST(OpponentLabel, HugeConfidenceIsWrittenInFull) {
  std::string label = opponent_label("X", 1e300);
  EXPECT_EQ(label.substr(0, 4), "X (1");
  EXPECT_EQ(label.size(), std::string("X (").size() + 303 + std::string("%)").size());
}

TEST(OpponentLabel, NameIsKeptByteForByte) {
  EXPECT_EQ(opponent_label("Jeskai Étoile", 0.6), "Jeskai \xC3\x89toile (60%)");
  EXPECT_EQ(opponent_label("", 0.6), " (60%)");
}

}  // namespace
}  // namespace qv::api
