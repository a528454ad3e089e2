/*
 * Builds per-token pick lists from log lines. pick_seen either replaces a token's list with a
 * non-empty history or appends plain selections. pack_seen records the last pack's position and
 * pick count, and scan copies these findings into a DraftScan.
 */
#include "watchers/draft_replay.h"

#include <utility>

namespace qv::watchers {

void DraftReplay::pack_seen(std::optional<DraftToken> token, std::int64_t pos) {
  has_pack_ = true;
  last_pack_pos_ = pos;
  if (!token) return;
  // picks_of inserts an empty list for an unknown token, so the count is 0 then.
  last_pack_picks_ = picks_of(*token).size();
}

void DraftReplay::pick_seen(PickLine& line) {
  if (line.has_history()) {
    std::vector<CardId> history = line.history_cards();
    // A history naming no card files nothing, so its token is not asked for.
    if (!history.empty()) history_seen(line.token(), std::move(history));
    return;
  }
  const DraftToken token = line.token();
  std::vector<CardId> picks;
  for (std::size_t i = 0, n = line.selections(); i < n; ++i) {
    // Reserved selections and ones naming no card are skipped, yet the token is still read first
    // and an empty list still lands in the map.
    if (line.is_reservation(i)) continue;
    if (std::optional<CardId> card = line.card(i)) picks.push_back(*card);
  }
  picks_seen(token, picks);
}

void DraftReplay::history_seen(DraftToken token, std::vector<CardId> history) {
  if (!history.empty()) picks_by_token_[token] = std::move(history);
}

void DraftReplay::picks_seen(DraftToken token, const std::vector<CardId>& selections) {
  std::vector<CardId>& picks = picks_of(token);
  picks.insert(picks.end(), selections.begin(), selections.end());
}

const std::vector<CardId>& DraftReplay::picks(DraftToken token) const {
  static const std::vector<CardId> kNone;
  auto it = picks_by_token_.find(token);
  return it == picks_by_token_.end() ? kNone : it->second;
}

DraftScan DraftReplay::scan(std::size_t cards_left, std::size_t recent_picks) const {
  DraftScan scan;
  scan.has_pack = has_pack_;
  scan.last_pack_pos = last_pack_pos_;
  scan.last_done_pos = last_done_pos_;
  scan.recent_picks = recent_picks;
  if (last_pack_open()) scan.cards_left = cards_left;
  return scan;
}

}  // namespace qv::watchers
