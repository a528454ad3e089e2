/*
 * Decides from a draft scan whether the last pack is shown again and whether the draft's end is
 * re-emitted, and builds the recovery lines the replay prints.
 */
#include "watchers/replay_verdict.h"

namespace qv::watchers {
namespace {

// A pack with at most this many cards left, after at least this many picks,
// is the draft's automatic last pick: showing it again would mislead.
constexpr std::size_t kFinalPackCards = 1;
constexpr std::size_t kFinalPickMinPicks = 41;

}  // namespace

PackVerdict judge_last_pack(const DraftScan& scan) {
  PackVerdict verdict;
  // Positions only order lines, with -1 for none. An end at 0 with no pack line (-1) still counts
  // as after the pack.
  const bool done_after_pack = scan.last_done_pos > scan.last_pack_pos;
  verdict.replay_pack = scan.has_pack;
  if (verdict.replay_pack && done_after_pack) {
    verdict.replay_pack = false;
    verdict.skip_reason = "draft already moved to deck building";
  }
  // This check runs only on a pack still to be shown, so an earlier skip keeps its deck-building
  // reason. 0 cards with 44 picks is skipped; 1 card with 40 picks is shown.
  if (verdict.replay_pack && scan.cards_left <= kFinalPackCards &&
      scan.recent_picks >= kFinalPickMinPicks) {
    verdict.replay_pack = false;
    verdict.skip_reason = "last pack was final pick (1 card, " + std::to_string(scan.recent_picks) +
                          " picks made)";
  }
  // This is independent of replay_pack. With the end at 900, the pack at 500 and 3 picks, the pack
  // is skipped and the end re-emitted; with 0 picks, neither.
  verdict.replay_done = done_after_pack && scan.recent_picks > 0;
  return verdict;
}

std::string picks_recovered_text(std::size_t picks, const std::string& token_head) {
  return "recovered " + std::to_string(picks) + " draft picks from log (token " + token_head + ")";
}

std::string deck_recovered_text(const std::string& game, std::size_t entries) {
  return "recovered deck for game " + game + " (" + std::to_string(entries) + " entries) from log";
}

std::string game_state_recovered_text(const std::string& game) {
  return "recovered last game state for game " + game;
}

std::string pack_replayed_text() { return "replayed recent draft state on startup"; }

std::string pack_skipped_text(const std::string& reason) { return "not entering draft mode: " + reason; }

std::string draft_done_replayed_text(std::size_t picks) {
  return "re-emitted draft_done from replay (" + std::to_string(picks) + " picks recovered)";
}

}  // namespace qv::watchers
