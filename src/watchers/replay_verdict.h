// What the start-up replay of the text log re-emits once its scan is done:
// whether the draft's last pack is shown again, whether the draft's end is
// re-emitted, and the lines it prints about what it recovered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv::watchers {

// What the scan found of the draft. Positions only order lines; -1: none.
struct DraftScan {
  bool has_pack = false;
  std::int64_t last_pack_pos = -1;
  std::int64_t last_done_pos = -1;
  std::size_t cards_left = 0;     // in the last pack's pending pick
  std::size_t recent_picks = 0;   // recovered picks of the last draft token
};

struct PackVerdict {
  bool replay_pack = false;
  std::string skip_reason;  // empty: no reason to print
  bool replay_done = false;
};

PackVerdict judge_last_pack(const DraftScan& scan);

// The printed lines (without the "[mtgo-log] " tag).
std::string picks_recovered_text(std::size_t picks, const std::string& token_head);
std::string deck_recovered_text(const std::string& game, std::size_t entries);
std::string game_state_recovered_text(const std::string& game);
std::string pack_replayed_text();
std::string pack_skipped_text(const std::string& reason);
std::string draft_done_replayed_text(std::size_t picks);

}  // namespace qv::watchers
