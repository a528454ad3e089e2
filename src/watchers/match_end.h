// Whether an "end" event read from a per-match log ends the match, not just
// one of its games: its result, lower-cased, names a terminal verb ("Bob has
// conceded", "Alice wins the game"). A match flagged so is retired once its
// log has gone quiet (tail_keeping.h).
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace qv::watchers {

// The verbs as the module exposes them; the module constant may replace them.
inline constexpr std::array<std::string_view, 4> kTerminalEndVerbs = {"has conceded", "wins the game",
                                                                       "loses the game", "has lost the game"};

// Whether `lowered_result` (UTF-8, already lower-cased) contains any of
// `verbs`. An empty verb is found in any result.
bool names_terminal_verb(std::string_view lowered_result, const std::vector<std::string_view>& verbs);

}  // namespace qv::watchers
