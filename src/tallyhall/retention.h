// Retention of stored games: a game stays while its date is not older than the
// retention cutoff, and the store keeps at most its newest `max_games` games.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace qv::tallyhall {

// How long a stored game is kept, in days, counted back from each prune.
inline constexpr int kRetentionDays = 365;
// The most games the store keeps.
inline constexpr int kMaxGames = 5000;

// Positions of the games to keep, in the order of the new list. Games dated
// before `cutoff` (a missing date is "") go. When more than `max_games` remain,
// the list is sorted by date text, stably, and its last `max_games` stay:
// among equal dates the later games. Otherwise the order is unchanged.
std::vector<size_t> retained_games(std::span<const std::string_view> dates, std::string_view cutoff,
                                   long long max_games);

}  // namespace qv::tallyhall
