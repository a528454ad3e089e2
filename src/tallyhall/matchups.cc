/*
 * Groups the games the filter accepts by their three labels into rows kept in first-met order,
 * counts wins and losses, then drops rows without decided games and sorts the rest.
 */
#include "tallyhall/matchups.h"

#include <map>
#include <tuple>

namespace qv::tallyhall {

std::vector<MatchupRow> aggregate_matchups(std::span<const GameFacts> games, const MatchupFilter& filter) {
  std::vector<MatchupRow> tallies;  // in the order pairings are first met
  std::map<std::tuple<LabelId, LabelId, LabelId>, size_t> where;
  for (const GameFacts& game : games) {
    if (!filter.accepts(game)) continue;
    if (game.your_archetype == kUngroupable || game.your_format == kUngroupable ||
        game.opp_archetype == kUngroupable)
      continue;
    // The map holds each pairing's index into tallies; tallies.size() is taken before
    // emplace_back, so it is the index the new row gets.
    auto [it, is_new] = where.try_emplace({game.your_archetype, game.your_format, game.opp_archetype},
                                          tallies.size());
    if (is_new) {
      MatchupRow& row = tallies.emplace_back();
      row.your_archetype = game.your_archetype;
      row.your_format = game.your_format;
      row.opp_archetype = game.opp_archetype;
    }
    MatchupRow& tally = tallies[it->second];
    if (game.result == Outcome::kWin) ++tally.wins;
    if (game.result == Outcome::kLoss) ++tally.losses;
    // Date texts compare byte by byte, and last_played starts as "", so a game without a date
    // never moves it.
    if (game.date > tally.last_played) tally.last_played = game.date;
  }
  // Pairings met only through kOther games go here, after their last_played could move and before
  // the stable sort.
  std::erase_if(tallies, [](const MatchupRow& row) { return row.games() == 0; });
  sort_by_games_then_rate(tallies);
  return tallies;
}

}  // namespace qv::tallyhall
