// The end of the start-up replay: once the scan is done, what the replay
// re-emits and prints, and in which order. The consumer sees first the
// recovered picks of the current draft, then the deck and the game state,
// then the last pack to show (or why it is not shown), then the draft's end.
//
// The events themselves are the caller's, made through ReplayOutput; an
// exception of one of its calls ends the replay there, the events queued
// before it staying queued.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "watchers/draft_replay.h"

namespace qv::watchers {

// What a re-emitted deck announcement prints.
struct RecoveredDeck {
  std::string game;     // the game number, as printed
  std::size_t entries;  // the deck value's entries
};

class ReplayOutput {
 public:
  virtual ~ReplayOutput() = default;

  // Queues "draft_picks_only" when picks were recovered for the last draft
  // token; returns how many (0: nothing queued).
  virtual std::size_t queue_recovered_picks() = 0;
  // The leading characters of the last draft token, as the pick line prints them.
  virtual std::string token_head() = 0;
  // Queue "deck_used" and "game_state" with the last usable line of each
  // kind, when there is one.
  virtual std::optional<RecoveredDeck> queue_deck() = 0;
  virtual std::optional<std::string> queue_game_state() = 0;  // its game number
  // The cards left in the last pack's pending pick.
  virtual std::size_t cards_left() = 0;
  virtual void queue_pack() = 0;
  virtual void queue_draft_done() = 0;
  // Prints one line of the replay (the caller adds its tag).
  virtual void print(const std::string& line) = 0;
};

// Re-emits what the scan recovered of `draft` through `out`, in the order
// above, each event followed by its printed line.
void emit_replay(const DraftReplay& draft, ReplayOutput& out);

}  // namespace qv::watchers
