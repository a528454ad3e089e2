/*
 * Checks emit_replay's order of calls against a scripted output. Each case sets up the draft and
 * the output's answers, and the full list of noted calls, printed lines included, must match.
 */
#include "watchers/replay_emission.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv::watchers {
namespace {

// An output that answers from a script and notes each call, printed lines
// as "> " and their text.
struct ScriptedOutput final : ReplayOutput {
  // The answers the scripted calls return; calls records every call in order.
  std::size_t picks = 0;
  std::optional<RecoveredDeck> deck;
  std::optional<std::string> game;
  std::size_t cards = 0;
  std::vector<std::string> calls;

  // The comma operator notes the call first, then returns the scripted answer.
  std::size_t queue_recovered_picks() override { return note("picks"), picks; }
  std::string token_head() override { return note("token head"), "0a1b2c3d"; }
  std::optional<RecoveredDeck> queue_deck() override { return note("deck"), deck; }
  std::optional<std::string> queue_game_state() override { return note("game state"), game; }
  std::size_t cards_left() override { return note("cards left"), cards; }
  void queue_pack() override { note("pack"); }
  void queue_draft_done() override { note("draft done"); }
  void print(const std::string& line) override { note("> " + line); }

  void note(std::string call) { calls.push_back(std::move(call)); }
};

using Calls = std::vector<std::string>;

// In every expected list a queued event comes directly before its printed line, and an absent
// answer leaves only its queue call.
TEST(ReplayEmission, ReEmitsInOrderEachEventBeforeItsLine) {
  const struct {
    const char* what;
    std::function<void(DraftReplay&, ScriptedOutput&)> setup;
    Calls calls;
  } cases[] = {
      {"nothing recovered", [](DraftReplay&, ScriptedOutput&) {}, {"picks", "deck", "game state"}},
      {"picks, deck, game state and the open pack",
       [](DraftReplay& d, ScriptedOutput& out) {
         // An open pack with 12 cards left and 3 picks recovered: after the three recoveries,
         // cards left is asked and the pack is queued, then its line is printed.
         d.pack_seen(1, 40);
         out.picks = 3;
         out.deck = RecoveredDeck{"7", 35};
         out.game = "7";
         out.cards = 12;
       },
       {"picks", "token head", "> recovered 3 draft picks from log (token 0a1b2c3d)", "deck",
        "> recovered deck for game 7 (35 entries) from log", "game state", "> recovered last game state for game 7",
        "cards left", "pack", "> replayed recent draft state on startup"}},
      {"a draft end after the last pack: no pack, the end re-emitted",
       [](DraftReplay& d, ScriptedOutput& out) {
         // With the draft's end seen after the pack, the pack is skipped with the deck-building
         // reason. As 3 picks were recovered, the end is re-emitted. The expected calls show cards
         // left is not asked.
         d.pack_seen(1, 40);
         d.done_seen(90);
         out.picks = 3;
       },
       {"picks", "token head", "> recovered 3 draft picks from log (token 0a1b2c3d)", "deck", "game state",
        "> not entering draft mode: draft already moved to deck building", "draft done",
        "> re-emitted draft_done from replay (3 picks recovered)"}},
      {"the final pick is not shown",
       [](DraftReplay& d, ScriptedOutput& out) {
         // 41 picks with 1 card left meet both final-pick limits, so the pack is skipped with its
         // reason. Deck and game state print nothing, having no answers.
         d.pack_seen(1, 40);
         out.picks = 41;
         out.cards = 1;
       },
       {"picks", "token head", "> recovered 41 draft picks from log (token 0a1b2c3d)", "deck", "game state",
        "cards left", "> not entering draft mode: last pack was final pick (1 card, 41 picks made)"}},
      {"a draft end without picks re-emits nothing",
       [](DraftReplay& d, ScriptedOutput&) { d.done_seen(0); },
       {"picks", "deck", "game state"}},
  };
  // A fresh draft and output per case, so no calls carry over. The last case's draft end with 0
  // picks re-emits nothing.
  for (const auto& c : cases) {
    DraftReplay draft;
    ScriptedOutput out;
    c.setup(draft, out);
    emit_replay(draft, out);
    EXPECT_EQ(out.calls, c.calls) << c.what;
  }
}

}  // namespace
}  // namespace qv::watchers
