/*
 * Re-emits what the start-up scan recovered through the caller's output. Picks, deck and game
 * state come first, each queued before its line is printed. Then comes the last pack, shown or
 * skipped with a reason as judge_last_pack decides. The draft's end follows last.
 */
#include "watchers/replay_emission.h"

#include "watchers/replay_verdict.h"

namespace qv::watchers {

void emit_replay(const DraftReplay& draft, ReplayOutput& out) {
  const std::size_t picks = out.queue_recovered_picks();
  if (picks > 0) out.print(picks_recovered_text(picks, out.token_head()));
  if (std::optional<RecoveredDeck> deck = out.queue_deck()) out.print(deck_recovered_text(deck->game, deck->entries));
  if (std::optional<std::string> game = out.queue_game_state()) out.print(game_state_recovered_text(*game));

  // cards_left is asked only while the last pack is open; otherwise the scan gets 0 cards.
  const DraftScan scan = draft.scan(draft.last_pack_open() ? out.cards_left() : 0, picks);
  const PackVerdict verdict = judge_last_pack(scan);
  if (verdict.replay_pack) {
    out.queue_pack();
    out.print(pack_replayed_text());
  } else if (!verdict.skip_reason.empty()) {
    out.print(pack_skipped_text(verdict.skip_reason));
  }
  if (verdict.replay_done) {
    out.queue_draft_done();
    out.print(draft_done_replayed_text(scan.recent_picks));
  }
}

}  // namespace qv::watchers
