// The draft as the start-up replay pieces it together from the text log's
// pack and pick lines: the picks made under each draft token, and where the
// last pack and the last draft end stand.
//
// Tokens and card ids are the caller's numbers: the binding numbers each
// token by Python equality (so 1 and 1.0 are one token, as a dictionary key
// is) and each card id by its occurrence, and keeps the objects; this file
// knows nothing of Python. Not thread-safe; one replay owns one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "watchers/replay_verdict.h"

namespace qv::watchers {

using DraftToken = std::size_t;
using CardId = std::size_t;

// A pick line of the text log, read for the replay. DraftReplay::pick_seen
// asks only for what its rules need, in the order it documents, so that a
// caller reading Python objects makes the reads it always made.
class PickLine {
 public:
  virtual ~PickLine() = default;

  // Whether the line carries the game client's full pick history.
  virtual bool has_history() = 0;
  // The cards the history's selections name, in order, reserved ones too.
  virtual std::vector<CardId> history_cards() = 0;
  // The line's draft token.
  virtual DraftToken token() = 0;
  // The line's own selections: how many, whether one is a reservation, and
  // the card it names (nullopt: none).
  virtual std::size_t selections() = 0;
  virtual bool is_reservation(std::size_t selection) = 0;
  virtual std::optional<CardId> card(std::size_t selection) = 0;
};

class DraftReplay {
 public:
  // A pack line at `pos`; `token`: its draft token when it has a truthy one.
  void pack_seen(std::optional<DraftToken> token, std::int64_t pos);

  // A pick line of a draft token. With a history, history_seen; its token
  // is asked for only when the history names a card. Without one, the token
  // is asked for first, then each selection that is no reservation adds its
  // card, if it names one, to the token's picks (picks_seen).
  void pick_seen(PickLine& line);

  // A pick line carrying the game client's full pick history: when the
  // history names any card, it replaces the picks pieced together so far.
  void history_seen(DraftToken token, std::vector<CardId> history);

  // A pick line without a history: its selections, reservations left out,
  // are added to the token's picks.
  void picks_seen(DraftToken token, const std::vector<CardId>& selections);

  void done_seen(std::int64_t pos) { last_done_pos_ = pos; }

  // The picks filed under `token`; empty when none are.
  const std::vector<CardId>& picks(DraftToken token) const;
  // The picks the last pack's token had when the pack was seen.
  std::size_t last_pack_picks() const { return last_pack_picks_; }

  // Whether the last pack still waits for its pick: it came after the last
  // draft end (the caller then counts its cards left).
  bool last_pack_open() const { return has_pack_ && last_done_pos_ <= last_pack_pos_; }

  // The scan's findings for judge_last_pack, given the last pack's cards left
  // and the picks recovered for the last token.
  DraftScan scan(std::size_t cards_left, std::size_t recent_picks) const;

 private:
  std::vector<CardId>& picks_of(DraftToken token) { return picks_by_token_[token]; }

  bool has_pack_ = false;
  std::int64_t last_pack_pos_ = -1;
  std::int64_t last_done_pos_ = -1;
  std::unordered_map<DraftToken, std::vector<CardId>> picks_by_token_;
  std::size_t last_pack_picks_ = 0;
};

}  // namespace qv::watchers
