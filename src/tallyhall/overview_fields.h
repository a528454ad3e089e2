// The fields of the dashboard overview dictionary, in the dictionary's order,
// and what each holds while no game is counted. The record store's overview
// lays its keys out in this order, and the bridge answers a dashboard
// without a store with these empty values, so both always show one shape.
#pragma once

#include <cstddef>

namespace qv::tallyhall {

// What a field holds over no games at all.
enum class EmptyValue {
  window,    // the time window that was asked for, as it was given
  zero,      // 0
  none,      // None: a rate of no games, or no such row
  no_streak, // {"kind": "", "count": 0}
  no_rows,   // []
};

struct OverviewField {
  const char* key;
  EmptyValue empty;
};

inline constexpr OverviewField kOverviewFields[] = {
    {"window", EmptyValue::window},
    {"total_games", EmptyValue::zero},
    {"window_games", EmptyValue::zero},
    {"window_wins", EmptyValue::zero},
    {"window_losses", EmptyValue::zero},
    {"game_win_rate", EmptyValue::none},
    {"match_wins", EmptyValue::zero},
    {"match_losses", EmptyValue::zero},
    {"match_win_rate", EmptyValue::none},
    {"month_games", EmptyValue::zero},
    {"month_wins", EmptyValue::zero},
    {"month_losses", EmptyValue::zero},
    {"month_win_rate", EmptyValue::none},
    {"current_streak", EmptyValue::no_streak},
    {"daily_series", EmptyValue::no_rows},
    {"top_decks", EmptyValue::no_rows},
    {"most_faced_opp", EmptyValue::none},
    {"best_matchup", EmptyValue::none},
    {"worst_matchup", EmptyValue::none},
    {"recent_matches", EmptyValue::no_rows},
};

}  // namespace qv::tallyhall
