/*
 * Exercises compute_overview through a fixture that appends games to a vector and runs the
 * overview with today fixed at 2026-03-10 and the unknown label set. Each test adds games in a
 * chosen order, may adjust request_ fields such as the chart length or the recent limit, and
 * checks the figures. The checks cover ties, the window cutoff, the calendar's first day and
 * ungroupable labels.
 */
#include "tallyhall/overview.h"

#include <gtest/gtest.h>

#include <deque>

#include "tallyhall/test_games.h"

namespace qv::tallyhall {
namespace {

using namespace std::chrono;

// Labels: 0 "Unknown", 1 "", then archetypes and formats as the tests need.
constexpr LabelId kUnknown = 0, kNone = 1, kIzzet = 2, kBurn = 3, kModern = 4, kPioneer = 5, kTron = 6,
                  kElves = 7;
// X is kOther: counted as a game and in most faced, but neither a win nor a loss.
constexpr Outcome W = Outcome::kWin, L = Outcome::kLoss, X = Outcome::kOther;

class OverviewTest : public ::testing::Test {
 protected:
  // Adds a game; dates are given newest last by the tests that care.
  void add(std::string_view date, Outcome result, LabelId mine = kIzzet, LabelId theirs = kBurn,
           LabelId format = kModern, int match = kNoMatch) {
    games_.push_back(make_game(date, result, mine, theirs, format, match));
  }

  OverviewFigures run(std::optional<std::string> cutoff = std::nullopt) {
    // Re-pointed on every run because adding games may reallocate games_; fields set elsewhere in
    // request_, such as daily_window, carry over between runs.
    request_.all = games_;
    request_.cutoff = std::move(cutoff);
    request_.unknown = kUnknown;
    request_.today = 2026y / March / 10;
    return compute_overview(request_);
  }

  std::vector<GameFacts> games_;
  // A deque keeps each string in place as more are added, so dates already stored stay valid.
  std::deque<std::string> dates_;  // texts the games' dates point into
  OverviewRequest request_;
};

TEST_F(OverviewTest, EmptyStoreHasOnlyAnEmptyChart) {
  OverviewFigures out = run();
  EXPECT_EQ(out.window_wins + out.window_losses + out.match_wins + out.match_losses, 0);
  EXPECT_EQ(out.streak.kind, 0);
  // The default chart of 30 days ends today, so it starts 29 days earlier, on 9 February 2026.
  ASSERT_EQ(out.daily.size(), 30u);
  EXPECT_EQ(out.daily.front().day, 2026y / February / 9);
  EXPECT_EQ(out.daily.back().day, 2026y / March / 10);
  EXPECT_TRUE(out.decks.empty() && out.recent.empty());
  EXPECT_FALSE(out.most_faced || out.best || out.worst);
}

TEST_F(OverviewTest, StreakRunsFromTheNewestDecidedGame) {
  // Added out of date order: the newest is the undecided 4 March game, skipped, then the 3 and 2
  // March losses; the 1 March win ends the run.
  add("2026-03-01T00:00:00+00:00", W);
  add("2026-03-03T00:00:00+00:00", L);
  add("2026-03-04T00:00:00+00:00", X);
  add("2026-03-02T00:00:00+00:00", L);
  OverviewFigures out = run();
  EXPECT_EQ(out.streak.kind, 'L');
  EXPECT_EQ(out.streak.count, 2);
}

TEST_F(OverviewTest, ASplitMatchIsNeitherWonNorLost) {
  // Match 0 splits 1–1 and counts neither way; match 1 goes 2–1 and is one match win.
  add("2026-03-01T00:00:00+00:00", W, kIzzet, kBurn, kModern, 0);
  add("2026-03-01T00:10:00+00:00", L, kIzzet, kBurn, kModern, 0);
  add("2026-03-02T00:00:00+00:00", W, kIzzet, kBurn, kModern, 1);
  add("2026-03-02T00:10:00+00:00", W, kIzzet, kBurn, kModern, 1);
  add("2026-03-02T00:20:00+00:00", L, kIzzet, kBurn, kModern, 1);
  add("2026-03-03T00:00:00+00:00", L);  // no match id: counts as a game only
  OverviewFigures out = run();
  EXPECT_EQ(out.match_wins, 1);
  EXPECT_EQ(out.match_losses, 0);
  EXPECT_EQ(out.window_wins, 3);
  EXPECT_EQ(out.window_losses, 3);
}

TEST_F(OverviewTest, DailyChartUsesEachTextsOwnDayAndTheCutoff) {
  request_.daily_window = 10;  // 1 March to 10 March
  add("2026-03-02T01:00:00+02:00", W);         // 1 March in UTC, 2 March as written
  add("2026-03-01T23:30:00+00:00", L);
  add("2026-02-28T23:59:59+00:00", W);         // before the chart
  add("not a date", W);
  add("2026-03-11T00:00:00+00:00", W);         // after today: never shown
  // Without a cutoff all five games are in the window: four wins and one loss.
  OverviewFigures out = run();
  ASSERT_EQ(out.daily.size(), 10u);
  EXPECT_EQ(out.daily[0].day, 2026y / March / 1);
  EXPECT_EQ(out.daily[0].games, 1);
  EXPECT_EQ(out.daily[0].wins, 0);
  EXPECT_EQ(out.daily[1].games, 1);
  EXPECT_EQ(out.daily[1].wins, 1);
  int charted = 0;
  for (const DayRow& row : out.daily) charted += row.games;
  // Only the games written for 1 and 2 March land inside the chart.
  EXPECT_EQ(charted, 2);
  EXPECT_EQ(out.window_wins, 4);  // every game still counts in the window
}

TEST_F(OverviewTest, ChartLengthFollowsDailyWindow) {
  add("2026-03-10T00:00:00+00:00", W);
  // Zero and negative windows both give an empty chart.
  for (long long days : {0LL, 1LL, -3LL}) {
    request_.daily_window = days;
    OverviewFigures out = run();
    EXPECT_EQ(out.daily.size(), static_cast<size_t>(std::max(0LL, days))) << days;
  }
  request_.daily_window = 1;
  // A one-day chart is today alone, which holds the 10 March game.
  EXPECT_EQ(run().daily[0].games, 1);
}

// Days before 1 January of the year 1 do not exist: a chart that would reach
// back past it is an overflow, whatever today is.
TEST_F(OverviewTest, ChartCannotReachBeforeTheFirstCalendarDay) {
  // Computed directly: run() would fix today at 2026-03-10.
  request_.today = 1y / January / 10;
  request_.all = games_;
  request_.unknown = kUnknown;
  request_.daily_window = 10;
  // The cutoff stays unset, so every game would be in the window.
  OverviewFigures out = compute_overview(request_);
  ASSERT_EQ(out.daily.size(), 10u);
  EXPECT_EQ(out.daily.front().day, 1y / January / 1);
  // One more day would need a date before 0001-01-01.
  request_.daily_window = 11;
  EXPECT_THROW(compute_overview(request_), std::overflow_error);
  request_.today = 2026y / March / 10;
  request_.daily_window = 739'685;  // 2026-03-10 is day 739,685 counted from 0001-01-01
  EXPECT_EQ(compute_overview(request_).daily.front().day, 1y / January / 1);
  request_.daily_window = 739'686;
  EXPECT_THROW(compute_overview(request_), std::overflow_error);
}

TEST_F(OverviewTest, TopDecksAreCutToSixAndTiesGoToTheLatestPlayed) {
  for (int deck = 0; deck < 8; ++deck) {
    // Deck archetype labels 10 to 17 are played one per day from 1 to 8 March, each with one win,
    // so all tie on games and rate.
    dates_.push_back("2026-03-0" + std::to_string(deck + 1) + "T00:00:00+00:00");
    add(dates_.back(), W, 10 + deck);
  }
  add("2026-03-09T00:00:00+00:00", L, kUnknown);  // no deck row, still counted
  OverviewFigures out = run();
  EXPECT_EQ(out.decks.size(), 8u);
  ASSERT_EQ(out.top_decks.size(), 6u);
  // The six most recently played come first, 17 down to 12; 10 and 11 drop out.
  EXPECT_EQ(out.decks[out.top_decks[0]].your_archetype, 17);  // played last
  EXPECT_EQ(out.decks[out.top_decks[5]].your_archetype, 12);
  EXPECT_EQ(out.window_losses, 1);
}

TEST_F(OverviewTest, SameArchetypeInTwoFormatsIsTwoDecks) {
  add("2026-03-01T00:00:00+00:00", W, kIzzet, kBurn, kModern);
  add("2026-03-02T00:00:00+00:00", W, kIzzet, kBurn, kPioneer);
  add("2026-03-03T00:00:00+00:00", X, kTron, kBurn, kPioneer);  // undecided only: no deck row
  EXPECT_EQ(run().decks.size(), 2u);
}

TEST_F(OverviewTest, MostFacedCountsEveryResultAndBreaksTiesByRecency) {
  add("2026-03-01T00:00:00+00:00", W, kIzzet, kBurn);
  // Tron's single undecided game ties Burn's single win and Tron is newer; the game against the
  // unknown opponent is not counted.
  add("2026-03-02T00:00:00+00:00", X, kUnknown, kTron);
  add("2026-03-03T00:00:00+00:00", L, kIzzet, kUnknown);
  OverviewFigures out = run();
  ASSERT_TRUE(out.most_faced);
  EXPECT_EQ(out.most_faced->opp_archetype, kTron);
  EXPECT_EQ(out.most_faced->games, 1);
}

TEST_F(OverviewTest, BestAndWorstNeedEnoughGamesAndDifferentPairings) {
  for (int i = 0; i < 3; ++i) add("2026-03-01T00:00:00+00:00", W, kIzzet, kBurn);
  add("2026-03-02T00:00:00+00:00", L, kIzzet, kTron);
  // Izzet against Burn is 3–0 and qualifies; Izzet against Tron has two games and is filtered,
  // leaving no other pairing for worst.
  add("2026-03-02T00:00:00+00:00", L, kIzzet, kTron);  // two games: below the minimum
  OverviewFigures out = run();
  ASSERT_TRUE(out.best);
  EXPECT_EQ(out.best->opp_archetype, kBurn);
  EXPECT_FALSE(out.worst);

  add("2026-03-03T00:00:00+00:00", W, kIzzet, kTron);
  // Izzet against Tron now has three games with one win, making it worst; the single Elves game
  // stays below the minimum.
  add("2026-03-03T00:00:00+00:00", W, kElves, kBurn, kModern);
  out = run();
  ASSERT_TRUE(out.best && out.worst);
  EXPECT_EQ(out.best->opp_archetype, kBurn);
  EXPECT_EQ(out.worst->opp_archetype, kTron);
}

TEST_F(OverviewTest, EqualRatesMakeTheMostPlayedBothBestAndWorst) {
  for (int i = 0; i < 3; ++i) add("2026-03-01T00:00:00+00:00", W, kIzzet, kBurn);
  // Both pairings win every game, so Tron's four games take best and worst alike and worst is left
  // empty.
  for (int i = 0; i < 4; ++i) add("2026-03-02T00:00:00+00:00", W, kIzzet, kTron);
  OverviewFigures out = run();
  ASSERT_TRUE(out.best);
  EXPECT_EQ(out.best->opp_archetype, kTron);
  EXPECT_FALSE(out.worst);
}

TEST_F(OverviewTest, SamePairingInAnotherFormatIsNoWorstMatchup) {
  for (int i = 0; i < 3; ++i) add("2026-03-01T00:00:00+00:00", W, kIzzet, kBurn, kModern);
  // Modern is 3–0 and Pioneer 0–3, but both are Izzet against Burn, so no worst matchup is
  // reported.
  for (int i = 0; i < 3; ++i) add("2026-03-02T00:00:00+00:00", L, kIzzet, kBurn, kPioneer);
  OverviewFigures out = run();
  ASSERT_TRUE(out.best);
  EXPECT_FALSE(out.worst);
}

TEST_F(OverviewTest, WindowLimitsCountsButNotStreakOrChart) {
  add("2026-03-09T00:00:00+00:00", L);
  add("2026-01-01T00:00:00+00:00", W, kIzzet, kBurn, kModern, 0);
  // Both games precede the cutoff, so the window is empty while the streak and chart still read
  // them.
  OverviewFigures out = run("2026-03-10T00:00:00+00:00");
  EXPECT_EQ(out.window_wins + out.window_losses, 0);
  EXPECT_TRUE(out.decks.empty() && out.recent.empty() && !out.most_faced && !out.best);
  EXPECT_EQ(out.streak.kind, 'L');
  // Index 28 is 9 March, one row before today.
  EXPECT_EQ(out.daily[28].games, 1);
}

TEST_F(OverviewTest, RecentGamesAreNewestFirstUndatedLastAndLimited) {
  add("", W);
  add("2026-03-01T00:00:00+00:00", W);
  add("2026-03-03T00:00:00+00:00", L);
  add("2026-03-01T00:00:00+00:00", L);
  // The 3 March game (2) comes first, the two 1 March games in store order (1, 3), the undated
  // game (0) last.
  EXPECT_EQ(run().recent, (std::vector<size_t>{2, 1, 3, 0}));
  request_.recent_limit = 2;
  EXPECT_EQ(run().recent, (std::vector<size_t>{2, 1}));
  request_.recent_limit = 0;
  EXPECT_TRUE(run().recent.empty());
}

TEST_F(OverviewTest, AnUngroupableLabelKeepsItsGameOutOfTheGroupsItKeys) {
  for (int i = 0; i < 3; ++i) add("2026-03-01T00:00:00+00:00", W, kIzzet, kBurn);
  add("2026-03-08T00:00:00+00:00", L, kIzzet, kUngroupable);  // in the deck, not in an opponent or pairing
  add("2026-03-09T00:00:00+00:00", L, kUngroupable, kBurn);   // in an opponent, not in a deck or pairing
  add("2026-03-09T00:00:00+00:00", W, kIzzet, kBurn, kUngroupable);  // in no group: the format keys them all
  OverviewFigures out = run();
  // Six games in all, with two of them on 9 March; all six fit the default recent limit.
  EXPECT_EQ(out.window_wins, 4);
  EXPECT_EQ(out.window_losses, 2);
  EXPECT_EQ(out.daily[28].games, 2);
  EXPECT_EQ(out.recent.size(), 6u);
  ASSERT_EQ(out.decks.size(), 1u);
  // Only Izzet in Modern makes a deck: three wins plus the 8 March loss against the ungroupable
  // opponent.
  EXPECT_EQ(out.decks[0].wins, 3);
  EXPECT_EQ(out.decks[0].losses, 1);
  // Burn in Modern is faced four times: the three wins plus the loss by the ungroupable archetype.
  EXPECT_EQ(out.most_faced->games, 4);
  EXPECT_EQ(out.best->losses, 0);
  // Only the three Izzet against Burn games in Modern form the best pairing.
  EXPECT_EQ(out.best->wins, 3);
}

}  // namespace
}  // namespace qv::tallyhall
