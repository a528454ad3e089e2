#include "api/deck_recognition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qv::api {
namespace {

TEST(GuideFormats, AskAboutEveryFormatWithAnIndexOnce) {
  for (std::string_view known : kKnownFormats)
    EXPECT_EQ(std::count(kGuideFormats.begin(), kGuideFormats.end(), known), 1) << known;
  for (std::string_view asked : kGuideFormats)
    EXPECT_EQ(std::count(kGuideFormats.begin(), kGuideFormats.end(), asked), 1) << asked;
}

// The format that leads once every score was offered, in order; the log
// records each comparison asked for: "f<i>" the floor, "b<i>" the leader.
struct Offered {
  std::optional<size_t> leader;
  std::string log;
};

Offered offer_all(const std::vector<int>& scores) {
  RecognitionLead lead;
  Offered out;
  for (size_t i = 0; i < scores.size(); ++i) {
    auto reaches_floor = [&] {
      out.log += "f" + std::to_string(i) + " ";
      return scores[i] >= kRecognitionFloor;
    };
    auto beats_leader = [&] {
      out.log += "b" + std::to_string(i) + " ";
      return scores[i] > scores[*out.leader];
    };
    if (lead.offer(reaches_floor, beats_leader)) out.leader = i;
  }
  return out;
}

TEST(RecognitionLead, TheBestScoreFromTheFloorOnWinsAndTiesStayWithTheFirstAsked) {
  const struct {
    std::vector<int> scores;
    std::optional<size_t> leader;
  } cases[] = {
      {{}, std::nullopt},
      {{0, 2, 2}, std::nullopt},  // nothing reaches the floor
      {{2, 3}, 1},                // the floor itself counts
      {{5, 5}, 0},                // a tie keeps the format asked first
      {{4, 9, 6}, 1},
      {{3, 2, 4}, 2},
      {{9, 1, 3}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.scores));
    EXPECT_EQ(offer_all(c.scores).leader, c.leader);
  }
}

TEST(RecognitionLead, ComparesWithTheLeaderOnlyAScoreThatReachesTheFloorWhileOneLeads) {
  EXPECT_EQ(offer_all({1, 4, 2, 5, 4}).log, "f0 f1 f2 f3 b3 f4 b4 ");
}

}  // namespace
}  // namespace qv::api
