/*
 * Tests the main build, its score and the color choice on small TestPool pools with the default
 * DeckRules. The tests cover how a bucket borrows between creatures and spells, the backfill and
 * how it treats copies, the creature-floor swaps, each score factor and the interpreter-matching
 * sums. They also cover how pick_best_combo counts pool depth and breaks ties, and how rerated
 * applies pair win rates.
 */
#include "poolwright/main_build.h"

#include <gtest/gtest.h>

#include "poolwright/color_choice.h"
#include "poolwright/test_pool.h"

namespace qv::poolwright {
namespace {

using testing::CardSpec;
using testing::MapPairRatings;
using testing::TestPool;

// The picks that bucket 2's slots took, before the backfill.
std::vector<std::string> bucket_two(const TestPool& t, const Build& build, size_t slots_filled) {
  std::vector<std::string> out;
  // Picks are appended bucket by bucket. When the pool holds only bucket-2 cards, the first
  // slots_filled picks are exactly what that bucket's slots took.
  for (size_t i = 0; i < slots_filled && i < build.picks.size(); ++i) out.push_back(t.name(build.picks[i]));
  return out;
}

std::vector<std::string> bucket_two_notes(const Build& build) {
  std::vector<std::string> out;
  for (const std::string& note : build.notes) {
    if (note.starts_with("2-")) out.push_back(note);
  }
  return out;
}

TEST(BuildMainSmart, BucketBorrowsNextBestSpellsForMissingCreatures) {
  struct Case {
    int spells;
    std::vector<std::string> taken;
    std::vector<std::string> notes;
  };
  // Bucket 2 takes six cards here. The two bears come first and the spells follow in win-rate
  // order. With five spells, four are taken and nothing is noted. With three spells, all are taken
  // and the creature shortfall of 1 is noted.
  const Case cases[] = {
      {5, {"Bear 1", "Bear 2", "Spell 1", "Spell 2", "Spell 3", "Spell 4"}, {}},
      {3,
       {"Bear 1", "Bear 2", "Spell 1", "Spell 2", "Spell 3"},
       {"2-CMC bucket short by 1 (no creatures or spells)"}},
  };
  for (const Case& c : cases) {
    TestPool t;
    t.add_many(2, {.name = "Bear", .cmc = 2, .creature = true, .wr = 0.6});
    for (int i = 0; i < c.spells; ++i) {
      t.add({.name = "Spell " + std::to_string(i + 1), .cmc = 2, .creature = false, .wr = 0.6 - 0.01 * i});
    }
    Build build = build_main_smart(t.pool(), t.rows(), DeckRules{});
    EXPECT_EQ(bucket_two(t, build, c.taken.size()), c.taken) << c.spells;
    EXPECT_EQ(bucket_two_notes(build), c.notes) << c.spells;
  }
}

TEST(BuildMainSmart, SpareCreaturesFillMissingSpellSlotsWithoutNote) {
  TestPool t;
  for (int i = 0; i < 6; ++i) {
    t.add({.name = "Bear " + std::to_string(i + 1), .cmc = 2, .creature = true, .wr = 0.6 - 0.01 * i});
  }
  // The six bears fill the creature slots and then borrow the unfilled spell slots, which leaves
  // no note.
  Build build = build_main_smart(t.pool(), t.rows(), DeckRules{});
  EXPECT_EQ(bucket_two(t, build, 6),
            (std::vector<std::string>{"Bear 1", "Bear 2", "Bear 3", "Bear 4", "Bear 5", "Bear 6"}));
  EXPECT_TRUE(bucket_two_notes(build).empty());
}

TEST(BuildMainSmart, TooFewCreaturesForTheSpellSlotsStayShortWithoutNote) {
  TestPool t;
  t.add_many(4, {.name = "Bear", .cmc = 2, .creature = true});
  // Four bears are enough for the creature slots, and a spell shortfall is never noted. The
  // backfill finds no other row, so the build stays at 4.
  Build build = build_main_smart(t.pool(), t.rows(), DeckRules{});
  EXPECT_EQ(build.picks.size(), 4u);
  EXPECT_TRUE(bucket_two_notes(build).empty());
}

TEST(BuildMainSmart, SmallPoolIsTakenWholeLargePoolGivesTwentyThree) {
  for (int size : {17, 30}) {
    TestPool t;
    for (int i = 0; i < size; ++i) {
      t.add({.name = "Card " + std::to_string(i), .cmc = 1 + i % 7, .creature = i % 3 != 0,
             .wr = 0.5 + 0.001 * i});
    }
    Build build = build_main_smart(t.pool(), t.rows(), DeckRules{});
    // 17 rows all fit under the 23-card target, while a 30-row pool stops at 23. Cards of mana
    // value 7 still fall into one of the six buckets, since the curve sums to the pick count.
    EXPECT_EQ(build.picks.size(), size == 17 ? 17u : 23u) << size;
    long long curve_sum = 0;
    for (long long n : build.curve) curve_sum += n;
    EXPECT_EQ(curve_sum, static_cast<long long>(build.picks.size()));
  }
}

TEST(BuildMainSmart, BackfillPassesOverACopyOfAChosenCard) {
  TestPool t;
  PoolRow star = t.add({.name = "Star", .cmc = 1, .creature = true, .wr = 0.7});
  // Star and One Spell fill bucket 1, and the Fillers come through bucket 2 and the backfill. The
  // backfill skips the copy because of its shared id.
  t.add_copy(star);  // highest remaining win rate, but shares the chosen id
  t.add({.name = "One Spell", .cmc = 1, .creature = false, .wr = 0.3});
  t.add_many(3, {.name = "Filler", .cmc = 2, .creature = true, .wr = 0.4});
  Build build = build_main_smart(t.pool(), t.rows(), DeckRules{});
  EXPECT_EQ(t.names(build.picks),
            (std::vector<std::string>{"Star", "One Spell", "Filler 1", "Filler 2", "Filler 3"}));
}

TEST(BuildMainSmart, TwoCopiesCanEnterThroughOneBucket) {
  TestPool t;
  PoolRow star = t.add({.name = "Star", .cmc = 1, .creature = true, .wr = 0.7});
  t.add_copy(star);
  // Slot filling takes shelf rows without checking ids, so the copy enters through bucket 1 even
  // though the backfill would skip it.
  Build build = build_main_smart(t.pool(), t.rows(), DeckRules{});
  EXPECT_EQ(t.names(build.picks), (std::vector<std::string>{"Star", "Star"}));
}

// 11 creatures and 12 other spells fill the slots; bucket 2 holds `spares`
// creatures more than its slots.
TestPool creature_short_pool(int spares) {
  TestPool t;
  t.add({.name = "One Drop", .cmc = 1, .creature = true, .wr = 0.55});
  t.add({.name = "Weakest Spell", .cmc = 1, .creature = false, .wr = 0.40});
  t.add_many(4, {.name = "Two Drop", .cmc = 2, .creature = true, .wr = 0.58});
  for (int i = 0; i < spares; ++i) {
    // The spares start at 0.57 and drop by 0.01 each, so Spare A is the best of them.
    t.add({.name = "Spare " + std::string(1, char('A' + i)), .cmc = 2, .creature = true, .wr = 0.57 - 0.01 * i});
  }
  t.add({.name = "Second Weakest", .cmc = 2, .creature = false, .wr = 0.41});
  t.add_many(1, {.name = "Two Spell", .cmc = 2, .creature = false, .wr = 0.52});
  t.add_many(4, {.name = "Three Drop", .cmc = 3, .creature = true, .wr = 0.55});
  t.add_many(2, {.name = "Three Spell", .cmc = 3, .creature = false, .wr = 0.52});
  t.add_many(4, {.name = "Four Spell", .cmc = 4, .creature = false, .wr = 0.52});
  t.add_many(2, {.name = "Five Drop", .cmc = 5, .creature = true, .wr = 0.55});
  t.add_many(1, {.name = "Five Spell", .cmc = 5, .creature = false, .wr = 0.52});
  t.add_many(2, {.name = "Six Spell", .cmc = 6, .creature = false, .wr = 0.52});
  return t;
}

TEST(BuildMainSmart, CreatureFloorSwapsWeakestSpellsForBestSpareCreatures) {
  TestPool t = creature_short_pool(3);
  Build build = build_main_smart(t.pool(), t.rows(), DeckRules{});
  EXPECT_EQ(build.picks.size(), 23u);
  // Weakest Spell (0.40) and Second Weakest (0.41) are swapped for Spare A and Spare B, which
  // raises 11 creatures to the floor of 13. Spare C is not needed.
  EXPECT_EQ(build.creature_count, 13);
  EXPECT_EQ(build.notes, (std::vector<std::string>{
                             "swapped Weakest Spell (0.40 WR) for Spare A (0.57 WR) to hit creature floor",
                             "swapped Second Weakest (0.41 WR) for Spare B (0.56 WR) to hit creature floor"}));
  // Each swapped-in creature is appended, so the last swap ends the list.
  EXPECT_EQ(t.name(build.picks.back()), "Spare B");
}

TEST(BuildMainSmart, CreatureFloorStopsWhenSparesRunOut) {
  TestPool t = creature_short_pool(1);
  Build build = build_main_smart(t.pool(), t.rows(), DeckRules{});
  // A single spare allows only one swap, which leaves the build at 12 creatures with one note.
  EXPECT_EQ(build.creature_count, 12);
  EXPECT_EQ(build.notes.size(), 1u);
}

TEST(ScoreBuild, EmptyBuildScoresMinusOne) {
  EXPECT_EQ(score_build(ScoredBuild{}, 30, DeckRules{}), -1.0);
}

TEST(ScoreBuild, ExactCurveTargetWithFullCreatureCount) {
  ScoredBuild build;
  build.wrs = {13.0};
  build.curve_counts = {2, 6, 6, 4, 3, 2};
  build.creature_count = 15;
  double score = score_build(build, 30, DeckRules{});
  // 13 × (1 − 0.355 / 25) ≈ 12.815, because at 15 creatures and 30 rows both the creature factor
  // and the depth factor are 1.
  EXPECT_NEAR(score, 12.815, 0.001);
  // The curve distance of the exact target is about 0.355.
  EXPECT_NEAR(1.0 - score / 13.0, 0.355 / 25.0, 0.0002);
}

TEST(ScoreBuild, FactorsForFewCreaturesAndThinPool) {
  struct Case {
    long long creatures, pool;
    double factor;
  };
  // 13 creatures keep the full factor and 8 give 8/13. 7 would give 0.54, so it is floored at 0.6.
  // A pool of 18 rows gives a depth factor of 18/25 = 0.72.
  const Case cases[] = {{13, 25, 1.0}, {8, 25, 8.0 / 13.0}, {7, 25, 0.6}, {15, 18, 0.72}};
  ScoredBuild base;
  base.wrs = {10.0};
  base.curve_counts = {2, 6, 6, 4, 3, 2};
  base.creature_count = 15;
  double full = score_build(base, 25, DeckRules{});
  for (const Case& c : cases) {
    ScoredBuild b = base;
    b.creature_count = c.creatures;
    EXPECT_DOUBLE_EQ(score_build(b, c.pool, DeckRules{}), full * c.factor) << c.creatures << " " << c.pool;
  }
}

// The score adds its win rates and its curve distances as the interpreter's
// sum() does: one after the other before CPython 3.12, compensated from 3.12
// on. Expected values are what each interpreter gives.
TEST(ScoreBuild, SumsAsTheRunningInterpreterDoes) {
  struct Case {
    bool compensated;
    double wr_sum;      // sum() of ten 0.1 win rates
    double curve_dist;  // sum() of the squared curve distances below
  };
  const Case cases[] = {{false, 0.9999999999999999, 6.485822306238187},
                        {true, 1.0, 6.485822306238186}};
  for (const Case& c : cases) {
    DeckRules rules;
    rules.compensated_sum = c.compensated;
    ScoredBuild far_curve;  // the curve factor is held at its floor of 0.7
    far_curve.wrs = std::vector<double>(10, 0.1);
    far_curve.curve_counts = {0, 0, 0, 0, 0, 0};
    far_curve.creature_count = 15;
    // Ten values of 0.1 sum to just under 1 when added one by one, and to exactly 1 when
    // compensated. The same 0.7 multiplies both sums.
    EXPECT_EQ(score_build(far_curve, 25, rules), c.wr_sum * 0.7) << c.compensated;
    ScoredBuild near_curve;
    near_curve.wrs = {1.0};
    near_curve.curve_counts = {0, 5, 6, 3, 3, 1};
    near_curve.creature_count = 15;
    // With a win-rate sum of 1, the score equals the curve factor, so the last bit of the
    // curve-distance sum shows in the result.
    EXPECT_EQ(score_build(near_curve, 25, rules), 1.0 - c.curve_dist / 25.0) << c.compensated;
  }
}

TEST(PickBestCombo, NeedsEighteenPlayableCards) {
  for (int size : {17, 18}) {
    TestPool t;
    // 17 single-color cards are one short of the 18 playable rows that a choice needs.
    t.add_many(size, {.name = "White", .colors = "W"});
    NoPairRatings none;
    auto best = pick_best_combo(t.pool(), t.rows(), none, DeckRules{});
    EXPECT_EQ(best.has_value(), size == 18) << size;
  }
}

TEST(PickBestCombo, EqualScoresKeepTheEarlierColorChoice) {
  TestPool t;
  t.add_many(20, {.name = "White", .colors = "W"});
  NoPairRatings none;
  auto best = pick_best_combo(t.pool(), t.rows(), none, DeckRules{});
  ASSERT_TRUE(best);
  // Every choice containing W plays the same 20 cards, so their scores tie, and the earlier
  // choice, W alone, is kept.
  EXPECT_EQ(best->combo, "W");  // WU, WB, WR and WG score the same
}

// Playable rows are counted from the pool's color sets: a colorless card
// counts for every choice, a gold card for its pair only, and a color letter
// outside W, U, B, R, G only where the choice spells it.
TEST(PickBestCombo, PoolDepthCountsEveryColorSetTheChoiceAllows) {
  struct Case {
    std::vector<std::string> combos;
    std::string winner;  // empty: no choice is deep enough
  };
  // Playable counts are as follows: W and U reach 9 each (six of their own plus three colorless),
  // WU reaches 18 with the gold cards, WX reaches 18 with the Odd cards but without the gold
  // cards, and X has only the 3 colorless cards.
  const Case cases[] = {{{"W", "U", "WU"}, "WU"}, {{"W", "U"}, ""}, {{"WX", "WU"}, "WX"}, {{"X"}, ""}};
  for (const Case& c : cases) {
    TestPool t;
    t.add_many(6, {.name = "White", .colors = "W"});
    t.add_many(6, {.name = "Blue", .colors = "U"});
    t.add_many(3, {.name = "Gold", .colors = "WU"});
    t.add_many(3, {.name = "Relic", .colors = ""});
    t.add_many(9, {.name = "Odd", .colors = "WX"});
    DeckRules rules;
    rules.color_combos = c.combos;
    NoPairRatings none;
    auto best = pick_best_combo(t.pool(), t.rows(), none, rules);
    EXPECT_EQ(best ? best->combo : "", c.winner) << c.combos.front();
  }
}

TEST(PickBestCombo, PairRatingsRerateThePairsPool) {
  TestPool t;
  t.add_many(10, {.name = "White", .wr = 0.55, .colors = "W"});
  t.add_many(10, {.name = "Blue", .wr = 0.50, .colors = "U"});
  MapPairRatings pairs;
  // Every Blue card is given a WU pair win rate of 0.70 from 500 games. The choice stays WU, and
  // its Blue picks carry the new rate.
  for (int i = 1; i <= 10; ++i) pairs.set("WU", "Blue " + std::to_string(i), {true, 0.70, 500});
  NoPairRatings none;
  EXPECT_EQ(pick_best_combo(t.pool(), t.rows(), none, DeckRules{})->combo, "WU");
  auto best = pick_best_combo(t.pool(), t.rows(), pairs, DeckRules{});
  ASSERT_TRUE(best);
  EXPECT_EQ(best->combo, "WU");
  for (const PoolRow& row : best->build.picks) {
    EXPECT_EQ(row.table, 0);
    if (t.name(row).starts_with("Blue")) {
      EXPECT_EQ(row.wr, 0.70);
    }
  }
}

TEST(Rerated, TrustsPairWinRatesFromFiftyGames) {
  struct Case {
    PairRating entry;
    double wr;
  };
  // 50 games are enough even for a 0.0 win rate. With 49 games, or an entry whose flag is false,
  // the card keeps its own 0.55.
  const Case cases[] = {{{true, 0.0, 50}, 0.0}, {{true, 0.6, 49}, 0.55}, {{false, 0.0, 500}, 0.55}};
  for (const Case& c : cases) {
    TestPool t;
    t.add({.name = "Card", .wr = 0.55});
    MapPairRatings pairs;
    pairs.set("WU", "Card", c.entry);
    Rows out = rerated(t.pool(), t.rows(), pairs.table_for("WU"), pairs);
    EXPECT_EQ(out[0].wr, c.wr) << c.entry.n_games;
    EXPECT_EQ(out[0].table, 0);
  }
}

}  // namespace
}  // namespace qv::poolwright
