/*
 * Checks curve scaling against the default curve target, ties and the empty case of the
 * largest-remainder share, and bucket clamping.
 */
#include "poolwright/deck_rules.h"

#include <gtest/gtest.h>

namespace qv::poolwright {
namespace {

std::vector<long long> counts(const Curve& curve) {
  std::vector<long long> out;
  for (const CurveSlot& s : curve) out.push_back(s.count);
  return out;
}

// For 15 of 23, raw shares 1.30, 3.91, 3.91, 2.61, 1.96, 1.30 floor to 11; the 4 left go to .96,
// .91, .91, .61, giving 1, 4, 4, 3, 2, 1.
TEST(ScaleCurve, CreatureAndSpellSlotsOfTheCurveTarget) {
  DeckRules rules;
  EXPECT_EQ(counts(scale_curve(rules.curve_target, 15, rules.curve_total)),
            (std::vector<long long>{1, 4, 4, 3, 2, 1}));
  EXPECT_EQ(counts(scale_curve(rules.curve_target, 8, rules.curve_total)),
            (std::vector<long long>{1, 2, 2, 1, 1, 1}));
  EXPECT_EQ(counts(scale_curve(rules.curve_target, 23, rules.curve_total)),
            (std::vector<long long>{2, 6, 6, 4, 3, 2}));
}

TEST(ShareByLargestRemainder, TiesGoToTheEarlierWeight) {
  EXPECT_EQ(share_by_largest_remainder({10, 10}, 17, 20), (std::vector<long long>{9, 8}));
  // 14*17/23 = 10.35 and 9*17/23 = 6.65 floor to 10 and 6; the one left goes to the larger
  // remainder, .65.
  EXPECT_EQ(share_by_largest_remainder({14, 9}, 17, 23), (std::vector<long long>{10, 7}));
  EXPECT_EQ(share_by_largest_remainder({}, 17, 0), (std::vector<long long>{}));
}

TEST(BucketOf, ClampsToOneThroughSix) {
  const std::pair<long long, int> cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {5, 5}, {6, 6}, {9, 6}};
  for (auto [cmc, bucket] : cases) EXPECT_EQ(bucket_of(cmc), bucket) << cmc;
}

}  // namespace
}  // namespace qv::poolwright
