// The dashboard overview: game and match counts over a time window, the
// current streak, a daily chart, the most played decks, the most faced
// opponent, the best and worst matchups and the latest games. The whole store
// feeds the total, the streak and the chart; the window feeds the rest.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tallyhall/game_facts.h"
#include "tallyhall/matchups.h"

namespace qv::tallyhall {

inline constexpr size_t kTopDecks = 6;

struct OverviewRequest {
  std::span<const GameFacts> all{};   // every stored game, in the store's order
  std::optional<std::string> cutoff{};  // the window's cutoff (time_windows.h); none: every game
  LabelId unknown = 0;                // the label "Unknown"
  long long daily_window = 30;        // days in the chart
  long long recent_limit = 8;         // the most latest games listed
  long long min_games_for_best = 3;   // games a pairing needs to be best or worst
  std::chrono::year_month_day today{};  // the current UTC date
};

// Whether a game lies inside the window that `cutoff` opens (every game
// when there is no cutoff).
inline bool in_window(const GameFacts& game, const std::optional<std::string>& cutoff) {
  return !cutoff || game.date >= *cutoff;
}

struct Streak {
  char kind = 0;  // 'W', 'L', or 0 when no game was won or lost
  int count = 0;
};

struct DayRow {
  std::chrono::year_month_day day{};
  int games = 0;
  int wins = 0;
};

// A deck the user played: the user's archetype in the user's format.
struct DeckRow : WinLoss {
  LabelId your_archetype = 0;
  LabelId your_format = 0;
};

struct OpponentRow {
  LabelId opp_archetype = 0;
  LabelId format = 0;
  int games = 0;
};

struct OverviewFigures {
  int window_wins = 0;
  int window_losses = 0;
  int match_wins = 0;
  int match_losses = 0;
  Streak streak;
  std::vector<DayRow> daily;           // oldest first, the last for today
  std::vector<DeckRow> decks;          // every deck with a decided game, first met first
  std::vector<size_t> top_decks;       // positions in `decks`, most played first
  std::optional<OpponentRow> most_faced;
  std::optional<MatchupRow> best;
  std::optional<MatchupRow> worst;     // only when it is another pairing than `best`
  std::vector<size_t> recent;          // positions in `all`, newest first
};

// Throws std::overflow_error when the chart would reach outside the calendar.
OverviewFigures compute_overview(const OverviewRequest& request);

}  // namespace qv::tallyhall
