// The engine's re-pick: the main deck's spells and the castable sideboard
// copies are pooled, the best of them are chosen again, and the difference
// from the main deck becomes swaps, close calls and dead cards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "swapwise/matchup_score.h"

namespace qv::swapwise {

// One deck row in the pool, standing for `copies` equal pool entries.
struct PoolRow {
  size_t card = 0;      // the card, as an index into the scores table: rows
                        // of the same resolved name share one entry
  int row = 0;          // the caller's id of the deck row
  bool from_side = false;
  long long copies = 0;
};

// The most swaps and close calls one answer shows; whole numbers.
inline constexpr long long kDefaultMaxSwaps = 5;
inline constexpr long long kDefaultMaxCloseCalls = 2;

struct SwapRules {
  double min_score_delta = 0.06;  // a gain must be above this to be a swap
  double min_close_delta = 0.02;  // and above this to be listed at all
  double max_swaps = kDefaultMaxSwaps;
  double max_close_calls = kDefaultMaxCloseCalls;
};

struct SwapPick {
  int out_row = 0;  // a main-deck row
  int in_row = 0;   // a sideboard row
  double delta = 0; // rounded to 2 places
  std::string reason;
};

struct DeadPick {
  int row = 0;  // a main-deck row
  std::string reason;
};

struct SwapPlan {
  std::vector<SwapPick> swaps;
  std::vector<SwapPick> close_calls;
  std::vector<DeadPick> dead_cards;  // at most 3
  long long outgoing_total = 0;      // every copy the full re-pick takes out
};

// A swap's one-line reason: the incoming card's first reason, else the
// outgoing card's, else a line for the opponent's speed label.
std::string reason_for_swap(const Evidence& out_why, const Evidence& in_why, std::string_view speed);

// `main_rows` and `side_rows` in deck order (lands and uncastable sideboard
// cards already left out). A card leaving the main deck is shown by its
// main-deck row and an incoming card by its sideboard row (the last such row
// of its name). Scores that are not numbers sort as the worst.
SwapPlan plan_swaps(const std::vector<PoolRow>& main_rows, const std::vector<PoolRow>& side_rows,
                    const std::vector<MatchupScore>& scores, const SwapRules& rules, std::string_view speed);

}  // namespace qv::swapwise
