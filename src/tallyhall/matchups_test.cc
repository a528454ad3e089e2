/*
 * Checks aggregate_matchups on small lists built from numbered labels: counting, undecided games,
 * order among equal rows, filters and ungroupable labels.
 */
#include "tallyhall/matchups.h"

#include <gtest/gtest.h>

#include "tallyhall/test_games.h"

namespace qv::tallyhall {
namespace {

// Labels: 0 "Unknown", 1 "", 2 "Izzet", 3 "Burn", 4 "Modern", 5 "Pioneer", 6 "Tron".
GameFacts game(LabelId mine, LabelId format, LabelId theirs, Outcome result, std::string_view date = "") {
  return make_game(date, result, mine, theirs, format);
}

constexpr Outcome W = Outcome::kWin, L = Outcome::kLoss, X = Outcome::kOther;

TEST(AggregateMatchups, CountsWinsLossesAndUnroundedRate) {
  std::vector<GameFacts> games = {game(2, 4, 3, W), game(2, 4, 3, L), game(2, 4, 3, W)};
  auto rows = aggregate_matchups(games);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].games(), 3);
  // The rate is compared exactly, since win_rate is the plain quotient with no rounding.
  EXPECT_EQ(rows[0].win_rate(), 2.0 / 3.0);
}

TEST(AggregateMatchups, UndecidedGamesMakeNoRowButMoveLastPlayed) {
  // The Tron pairing has only an undecided game, so it makes no row though its date is the
  // greatest; Burn's last_played comes from its undecided game.
  std::vector<GameFacts> games = {game(2, 4, 6, X, "2026-05-01"), game(2, 4, 3, W, "2026-01-01"),
                                  game(2, 4, 3, X, "2026-04-01"), game(2, 4, 3, W, "2026-02-01")};
  auto rows = aggregate_matchups(games);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].opp_archetype, 3);
  EXPECT_EQ(rows[0].last_played, "2026-04-01");
}

TEST(AggregateMatchups, SortsByGamesThenRateAndKeepsFirstMetAmongEquals) {
  // Burn has two games (rate 0.5) and leads; Tron, Pioneer and Unknown have one win each, so the
  // stable sort keeps the order they were first met.
  std::vector<GameFacts> games = {game(2, 4, 6, W), game(2, 5, 3, W), game(2, 4, 3, L), game(2, 4, 3, W),
                                  game(0, 1, 0, W)};
  auto rows = aggregate_matchups(games);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].opp_archetype, 3);  // two games
  EXPECT_EQ(rows[1].opp_archetype, 6);  // one game, rate 1, first met
  EXPECT_EQ(rows[2].your_format, 5);
  EXPECT_EQ(rows[3].your_archetype, 0);  // records without labels pair as "Unknown"
}

TEST(AggregateMatchups, FiltersOnFormatAndArchetypeExactly) {
  std::vector<GameFacts> games = {game(2, 4, 3, W), game(2, 5, 3, W), game(6, 4, 3, L)};
  // Format 4 accepts the first and third games, two pairings; adding archetype 6 leaves only the
  // third, and format 1 matches no game.
  EXPECT_EQ(aggregate_matchups(games, {.your_format = 4}).size(), 2u);
  EXPECT_EQ(aggregate_matchups(games, {.your_format = 4, .your_archetype = 6}).size(), 1u);
  EXPECT_TRUE(aggregate_matchups(games, {.your_format = 1}).empty());
}

TEST(AggregateMatchups, LeavesOutGamesWithAnUngroupableLabel) {
  // Each of the last three games has one kUngroupable label, so neither its loss nor its later
  // date reaches the row.
  std::vector<GameFacts> games = {game(2, 4, 3, W, "2026-01-01"), game(kUngroupable, 4, 3, L, "2026-02-01"),
                                  game(2, kUngroupable, 3, L, "2026-02-01"), game(2, 4, kUngroupable, L, "2026-02-01")};
  auto rows = aggregate_matchups(games);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].losses, 0);
  EXPECT_EQ(rows[0].last_played, "2026-01-01");
}

}  // namespace
}  // namespace qv::tallyhall
