// Matchup aggregation: stored games grouped by pairing (the user's archetype,
// the user's format, the opponent's archetype), with wins, losses and the date
// the pairing was last played.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tallyhall/game_facts.h"

namespace qv::tallyhall {

// Decided games of a group: its games are its wins and losses alone.
struct WinLoss {
  int wins = 0;
  int losses = 0;

  int games() const { return wins + losses; }
  // Only for a group with games: the plain quotient, unrounded.
  double win_rate() const { return static_cast<double>(wins) / static_cast<double>(games()); }
};

struct MatchupRow : WinLoss {
  LabelId your_archetype = 0;
  LabelId your_format = 0;
  LabelId opp_archetype = 0;
  std::string_view last_played{};  // the greatest date text of the pairing's games
};

// Games outside a filter are left out before they are grouped.
struct MatchupFilter {
  std::optional<LabelId> your_format{};
  std::optional<LabelId> your_archetype{};

  bool accepts(const GameFacts& game) const {
    return (!your_format || game.your_format == *your_format) &&
           (!your_archetype || game.your_archetype == *your_archetype);
  }
};

// One row per pairing with at least one win or loss, sorted by games and then
// win rate, both descending; equal rows keep the order in which their
// pairings were first met. Games whose result is neither still move their
// pairing's last_played. Games with an ungroupable label are left out.
std::vector<MatchupRow> aggregate_matchups(std::span<const GameFacts> games, const MatchupFilter& filter = {});

// Sorts rows stably by games, then win rate, both descending.
template <typename Row>
void sort_by_games_then_rate(std::vector<Row>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    if (a.games() != b.games()) return a.games() > b.games();
    return a.win_rate() > b.win_rate();
  });
}

}  // namespace qv::tallyhall
