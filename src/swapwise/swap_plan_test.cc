/*
 * Tests plan_swaps and reason_for_swap. The SwapPlanTest fixture gives each name one score entry,
 * set by its first row, and numbers rows in the order they are added across both lists, so a test
 * can compare a pick's rows with the ids it got back. SwapBars builds its tables by hand to put
 * gains exactly on the bars.
 */
#include "swapwise/swap_plan.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

namespace qv::swapwise {
namespace {

// Builds a deck a row at a time; a name's score is given with its first row.
class SwapPlanTest : public ::testing::Test {
 protected:
  // The default NaN is for later rows of a name already scored, whose score is ignored anyway.
  int main_row(const std::string& name, long long copies, double score = NAN, Evidence why = {}) {
    return add(main_, name, copies, score, std::move(why), false);
  }
  int side_row(const std::string& name, long long copies, double score = NAN, Evidence why = {}) {
    return add(side_, name, copies, score, std::move(why), true);
  }
  // Always a midrange opponent, so picks without evidence get the default reason.
  SwapPlan plan(SwapRules rules = {}) { return plan_swaps(main_, side_, scores_, rules, "midrange"); }

 private:
  int add(std::vector<PoolRow>& rows, const std::string& name, long long copies, double score, Evidence why,
          bool side) {
    // A known name reuses its entry; the new score and evidence are dropped.
    auto it = scored_.find(name);
    size_t index;
    if (it == scored_.end()) {
      index = scores_.size();
      scores_.push_back({score, std::move(why)});
      scored_[name] = index;
    } else {
      index = it->second;
    }
    // Ids run across main and side rows in the order added, not main first.
    int id = next_row_++;
    rows.push_back({index, id, side, copies});
    return id;
  }
  std::vector<PoolRow> main_, side_;
  std::vector<MatchupScore> scores_;
  std::map<std::string, size_t> scored_;
  int next_row_ = 0;
};

TEST_F(SwapPlanTest, NoSideboardNoSwaps) {
  main_row("A", 2, 0.5);
  SwapPlan p = plan();
  EXPECT_TRUE(p.swaps.empty());
  EXPECT_TRUE(p.close_calls.empty());
  EXPECT_EQ(p.outgoing_total, 0);
}

// One main card against one sideboard card, with bars that are exact in
// binary so that the gain sits exactly on them.
TEST(SwapBars, TiesStayOutAndBothBarsAreStrict) {
  struct Case {
    const char* what;
    double main_score, side_score, min_close, min_score;
    size_t swaps, close_calls;
  } cases[] = {
      {"tie keeps the main card", 0.5, 0.5, 0.0, 0.0, 0, 0},
      {"gain equal to the close bar", 0.5, 0.625, 0.125, 0.25, 0, 0},
      {"gain between the bars", 0.5, 0.625, 0.0625, 0.25, 0, 1},
      {"gain equal to the swap bar", 0.5, 0.75, 0.0625, 0.25, 0, 1},
      {"gain above the swap bar", 0.5, 0.875, 0.0625, 0.25, 1, 0},
  };
  // 0.125, 0.0625 and 0.25 are exact in binary, so each gain equals its bar exactly: one equal to
  // the close bar is listed nowhere, one equal to the swap bar is only a close call. A tie keeps
  // the main card, so nothing goes out; every other case takes the main copy out even when no pick
  // shows it.
  for (const Case& c : cases) {
    std::vector<MatchupScore> scores{{c.main_score, {}}, {c.side_score, {}}};
    std::vector<PoolRow> main{{0, 0, false, 1}};
    std::vector<PoolRow> side{{1, 1, true, 1}};
    SwapRules rules;
    rules.min_close_delta = c.min_close;
    rules.min_score_delta = c.min_score;
    SwapPlan p = plan_swaps(main, side, scores, rules, "aggro");
    EXPECT_EQ(p.swaps.size(), c.swaps) << c.what;
    EXPECT_EQ(p.close_calls.size(), c.close_calls) << c.what;
    EXPECT_EQ(p.outgoing_total, c.main_score == c.side_score ? 0 : 1) << c.what;
  }
}

TEST_F(SwapPlanTest, BestInMeetsWeakestOutAndOverflowBecomesCloseCalls) {
  std::vector<int> outs;
  // M0..M6 score 0.40 down to 0.34 and S0..S6 0.80 down to 0.74; Keep's 3 copies and the 7 S cards
  // fill all 10 slots, so every M goes out.
  for (int i = 0; i < 7; ++i) outs.push_back(main_row("M" + std::to_string(i), 1, 0.40 - 0.01 * i));
  main_row("Keep", 3, 0.9);
  std::vector<int> ins;
  for (int i = 0; i < 7; ++i) ins.push_back(side_row("S" + std::to_string(i), 1, 0.80 - 0.01 * i, {"why S" + std::to_string(i)}));
  // Pairs run S0-M6, S1-M5 and so on, with gains 0.46 - 0.02i from 0.46 to 0.34, all above the
  // swap bar: the first 5 are swaps, and the last 2 are close calls only because the swaps are
  // full.
  SwapPlan p = plan();
  EXPECT_EQ(p.outgoing_total, 7);
  ASSERT_EQ(p.swaps.size(), 5u);
  ASSERT_EQ(p.close_calls.size(), 2u);
  // S0 (best) replaces M6 (weakest).
  EXPECT_EQ(p.swaps[0].in_row, ins[0]);
  EXPECT_EQ(p.swaps[0].out_row, outs[6]);
  EXPECT_EQ(p.swaps[0].delta, 0.46);
  EXPECT_EQ(p.swaps[0].reason, "why S0");
  EXPECT_EQ(p.close_calls[1].in_row, ins[6]);
  EXPECT_EQ(p.close_calls[1].out_row, outs[0]);
}

TEST_F(SwapPlanTest, ExtraCopiesOfAMainCardComeFromItsSideboardRow) {
  int main_copy = main_row("Bolt", 1, 0.7);
  main_row("Weak", 2, 0.4);
  // The side row shares Bolt's 0.7; tied with the main row it sorts after it, and its 2 copies
  // replace Weak's 2.
  int side_copies = side_row("Bolt", 2);
  SwapPlan p = plan();
  ASSERT_EQ(p.swaps.size(), 2u);
  for (const SwapPick& s : p.swaps) {
    EXPECT_EQ(s.in_row, side_copies);
    EXPECT_NE(s.in_row, main_copy);
  }
  EXPECT_EQ(p.swaps[0].reason, "better matchup per WR data");
}

TEST_F(SwapPlanTest, DeadCardsSkipSwapsKeepCloseCallsAndStopAtThree) {
  const Evidence dead = {"few things", "dead card: only 1 creature(s) seen"};
  int swapped = main_row("Swapped", 1, 0.30, dead);
  int close = main_row("Close", 1, 0.45, dead);
  int d1 = main_row("D1", 1, 0.6, dead);
  int d2 = main_row("D2", 1, 0.6, dead);
  main_row("D3", 1, 0.6, dead);
  main_row("Fine", 1, 0.6, {"live removal: 5 creatures seen"});
  side_row("Big", 1, 0.50);
  side_row("Small", 1, 0.48);
  // The 6 slots go to the four 0.6 cards, Big and Small, so Swapped and Close go out: Big for
  // Swapped gains 0.20 (a swap), Small for Close 0.03 (a close call).
  SwapPlan p = plan();
  ASSERT_EQ(p.swaps.size(), 1u);
  EXPECT_EQ(p.swaps[0].out_row, swapped);
  ASSERT_EQ(p.close_calls.size(), 1u);
  EXPECT_EQ(p.close_calls[0].out_row, close);
  // Swapped is skipped as a swap's outgoing card, Close stays though it is a close call, and D3 is
  // cut by the limit of 3; the reason is the line starting with dead card, not the first line.
  ASSERT_EQ(p.dead_cards.size(), 3u);
  EXPECT_EQ(p.dead_cards[0].row, close);
  EXPECT_EQ(p.dead_cards[0].reason, "dead card: only 1 creature(s) seen");
  EXPECT_EQ(p.dead_cards[1].row, d1);
  EXPECT_EQ(p.dead_cards[2].row, d2);
}

TEST_F(SwapPlanTest, RowsWithoutAWholeCopyTakeNoPart) {
  main_row("Half", 0, 0.1, {"dead card: only 1 creature(s) seen"});
  main_row("A", 1, 0.5);
  side_row("B", 0, 0.9);
  // Rows of 0 copies are skipped whole: Half is never a dead card and B never enters the pool.
  SwapPlan p = plan();
  EXPECT_TRUE(p.swaps.empty());
  EXPECT_TRUE(p.dead_cards.empty());
  EXPECT_EQ(p.outgoing_total, 0);
}

TEST_F(SwapPlanTest, AScoreThatIsNotANumberNeverPairs) {
  main_row("A", 1, 0.5);
  side_row("Odd", 1, NAN);
  // Odd sorts as the worst and is never chosen, so nothing comes in.
  SwapPlan p = plan();
  EXPECT_TRUE(p.swaps.empty());
  EXPECT_TRUE(p.close_calls.empty());
}

TEST_F(SwapPlanTest, RulesComeFromTheCaller) {
  main_row("A", 1, 0.5);
  side_row("B", 1, 0.6);
  SwapRules rules;
  rules.max_swaps = 0;
  rules.max_close_calls = 0;
  // With both limits at 0 no pick is shown, yet the re-pick still takes A out.
  SwapPlan p = plan(rules);
  EXPECT_TRUE(p.swaps.empty());
  EXPECT_TRUE(p.close_calls.empty());
  EXPECT_EQ(p.outgoing_total, 1);
}

TEST(ReasonForSwap, FirstRuleThatApplies) {
  // The incoming card's first reason wins, then the outgoing card's with out: in front, then the
  // speed lines.
  EXPECT_EQ(reason_for_swap({"x"}, {"sweeper vs a wide board", "buys time vs aggro"}, "aggro"),
            "sweeper vs a wide board");
  EXPECT_EQ(reason_for_swap({"too slow vs their curve-out"}, {}, "aggro"), "out: too slow vs their curve-out");
  EXPECT_EQ(reason_for_swap({}, {}, "aggro"), "faster vs their curve");
  EXPECT_EQ(reason_for_swap({}, {}, "control"), "better in the long game");
  EXPECT_EQ(reason_for_swap({}, {}, "midrange"), "better matchup per WR data");
}

}  // namespace
}  // namespace qv::swapwise
