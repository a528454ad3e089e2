/*
 * Table tests of judge_last_pack over positions, cards left and picks, plus exact-text checks of
 * the recovery lines.
 */
#include "watchers/replay_verdict.h"

#include <gtest/gtest.h>

namespace qv::watchers {
namespace {

// The scan fields run has_pack, last_pack_pos, last_done_pos, cards_left, recent_picks; an empty
// reason expects no skip reason.
struct VerdictCase {
  const char* what;
  DraftScan scan;
  bool replay_pack;
  const char* reason;
  bool replay_done;
};

TEST(ReplayVerdict, DecidesPackAndDraftEnd) {
  // The cases bracket both final-pick limits: 1 card with 40 picks and 2 cards with 41 picks are
  // still shown, while 0 cards counts as the final pick.
  const VerdictCase cases[] = {
      {"no draft at all", {false, -1, -1, 0, 0}, false, "", false},
      {"pack mid-draft", {true, 500, -1, 14, 3}, true, "", false},
      {"done after pack", {true, 500, 900, 14, 3}, false, "draft already moved to deck building", true},
      {"done before pack", {true, 900, 500, 14, 3}, true, "", false},
      {"done without picks", {true, 500, 900, 14, 0}, false, "draft already moved to deck building", false},
      {"done without pack line", {false, -1, 0, 0, 2}, false, "", true},
      {"final pick, 41 picks", {true, 500, -1, 1, 41}, false, "last pack was final pick (1 card, 41 picks made)", false},
      {"empty pack, 44 picks", {true, 500, -1, 0, 44}, false, "last pack was final pick (1 card, 44 picks made)", false},
      {"one card, 40 picks", {true, 500, -1, 1, 40}, true, "", false},
      {"two cards, 41 picks", {true, 500, -1, 2, 41}, true, "", false},
  };
  for (const auto& c : cases) {
    PackVerdict v = judge_last_pack(c.scan);
    EXPECT_EQ(v.replay_pack, c.replay_pack) << c.what;
    EXPECT_EQ(v.skip_reason, c.reason) << c.what;
    EXPECT_EQ(v.replay_done, c.replay_done) << c.what;
  }
}

// pack_replayed_text is not checked here; the emission test's expected calls hold its text.
TEST(ReplayVerdict, WritesTheRecoveryLines) {
  EXPECT_EQ(picks_recovered_text(3, "abcdefgh"), "recovered 3 draft picks from log (token abcdefgh)");
  EXPECT_EQ(deck_recovered_text("7", 35), "recovered deck for game 7 (35 entries) from log");
  EXPECT_EQ(game_state_recovered_text("12"), "recovered last game state for game 12");
  EXPECT_EQ(pack_skipped_text("x"), "not entering draft mode: x");
  EXPECT_EQ(draft_done_replayed_text(45), "re-emitted draft_done from replay (45 picks recovered)");
}

}  // namespace
}  // namespace qv::watchers
