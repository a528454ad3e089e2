/*
 * Exercises DraftReplay by running each case's calls on a fresh instance and then checking what it
 * reports. The calls are picks_seen, history_seen, pack_seen and done_seen, and the reports are
 * the picks filed under one token, the pick count and open state of the last pack, and what scan
 * returns. The second test drives pick_seen with ScriptedPick, a PickLine that logs every question
 * put to it. That log pins down which parts of a pick line get read, and in what order, for each
 * kind of line.
 */
#include "watchers/draft_replay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv::watchers {
namespace {

using Ids = std::vector<CardId>;

// One scenario: `lines` makes the calls on the replay, and the remaining fields are what it should
// report afterwards.
struct DraftCase {
  const char* what;
  std::function<void(DraftReplay&)> lines;
  DraftToken token;  // whose picks are checked
  Ids picks;
  // The expected last_pack_picks(), which stays 0 in every case until a pack arrives under a token
  // that already has picks.
  std::size_t last_pack_picks;
  bool pack_open;
};

TEST(DraftReplay, PiecesPicksTogether) {
  const DraftCase cases[] = {
      {"nothing seen", [](DraftReplay&) {}, 1, {}, 0, false},
      {"picks add up under their token",
       [](DraftReplay& d) {
         d.picks_seen(1, {10});
         d.picks_seen(1, {11, 12});
       },
       1, {10, 11, 12}, 0, false},
      {"a history replaces what was pieced together",
       [](DraftReplay& d) {
         d.picks_seen(1, {10, 11});
         d.history_seen(1, {20, 21, 22});
       },
       1, {20, 21, 22}, 0, false},
      {"an empty history changes nothing",
       [](DraftReplay& d) {
         d.picks_seen(1, {10});
         d.picks_seen(2, {30});
         d.history_seen(1, {});
       },
       1, {10}, 0, false},
      {"tokens keep their own picks",
       [](DraftReplay& d) {
         d.picks_seen(1, {10});
         d.pack_seen(2, 50);
       },
       2, {}, 0, true},
      {"a pack without a token keeps the count of the last one that had one",
       [](DraftReplay& d) {
         d.picks_seen(1, {10, 11});
         d.pack_seen(1, 40);
         // Token 1 holds two picks when its pack arrives, so the tokenless pack that follows is
         // expected to report 2 as well.
         d.pack_seen(std::nullopt, 60);
       },
       1, {10, 11}, 2, true},
      {"a draft end after the last pack closes it",
       [](DraftReplay& d) {
         d.pack_seen(1, 40);
         d.done_seen(70);
       },
       1, {}, 0, false},
      {"a draft end before the last pack leaves it open",
       [](DraftReplay& d) {
         // The order is what matters here: the same two calls as the previous case, reversed,
         // leave the pack open.
         d.done_seen(10);
         d.pack_seen(1, 40);
       },
       1, {}, 0, true},
  };
  for (const DraftCase& c : cases) {
    DraftReplay draft;
    c.lines(draft);
    EXPECT_EQ(draft.picks(c.token), c.picks) << c.what;
    EXPECT_EQ(draft.last_pack_picks(), c.last_pack_picks) << c.what;
    EXPECT_EQ(draft.last_pack_open(), c.pack_open) << c.what;
    // Every case expects recent_picks to equal the count passed in, and cards_left to be 7 only
    // while the last pack is open. For example, the "tokens keep their own picks" case expects 0
    // and 7.
    const DraftScan scan = draft.scan(7, c.picks.size());
    EXPECT_EQ(scan.recent_picks, c.picks.size()) << c.what;
    EXPECT_EQ(scan.cards_left, c.pack_open ? 7u : 0u) << c.what;
  }
}

// A pick line given as data, noting what the draft asks of it.
struct Selection {
  std::optional<CardId> card;
  bool reservation = false;
};

// Answers each PickLine question from the data it was built with, and appends a label for the
// question to `asked` before answering.
class ScriptedPick final : public PickLine {
 public:
  ScriptedPick(DraftToken token, std::optional<Ids> history, std::vector<Selection> selections)
      : token_(token), history_(std::move(history)), selections_(std::move(selections)) {}

  // The comma operator records the question first and then yields the answer, so the order of
  // `asked` matches the order of the calls.
  bool has_history() override { return ask("history?"), history_.has_value(); }
  Ids history_cards() override { return ask("history cards"), *history_; }
  DraftToken token() override { return ask("token"), token_; }
  std::size_t selections() override { return ask("selections"), selections_.size(); }
  bool is_reservation(std::size_t i) override {
    return ask("reservation? " + std::to_string(i)), selections_[i].reservation;
  }
  std::optional<CardId> card(std::size_t i) override { return ask("card " + std::to_string(i)), selections_[i].card; }

  // Public so that each case can compare the whole question sequence, including questions that
  // should never be asked.
  std::vector<std::string> asked;

 private:
  void ask(std::string what) { asked.push_back(std::move(what)); }
  DraftToken token_;
  std::optional<Ids> history_;
  std::vector<Selection> selections_;
};

TEST(DraftReplay, ReadsAPickLineAsItsRulesNeed) {
  const struct {
    const char* what;
    std::optional<Ids> history;
    std::vector<Selection> selections;
    // Token 1 already holds {10}, so the expected picks show whether a line added to that or
    // replaced it.
    Ids picks;  // token 1's, after picks {10} were filed
    std::vector<std::string> asked;
  } cases[] = {
      {"selections add their cards",
       std::nullopt,
       {{20}, {21}},
       {10, 20, 21},
       {"history?", "token", "selections", "reservation? 0", "card 0", "reservation? 1", "card 1"}},
      {"a reservation is skipped without reading its card",
       std::nullopt,
       {{20, true}, {21}},
       {10, 21},
       {"history?", "token", "selections", "reservation? 0", "reservation? 1", "card 1"}},
      {"a selection naming no card adds nothing",
       std::nullopt,
       {{std::nullopt}, {21}},
       {10, 21},
       {"history?", "token", "selections", "reservation? 0", "card 0", "reservation? 1", "card 1"}},
      {"no selections still files the token", std::nullopt, {}, {10}, {"history?", "token", "selections"}},
      {"a history replaces the picks, its selections unread",
       Ids{30, 31},
       {{20}},
       {30, 31},
       {"history?", "history cards", "token"}},
      {"a history naming no card changes nothing and asks no token",
       Ids{},
       {{20}},
       {10},
       {"history?", "history cards"}},
  };
  for (const auto& c : cases) {
    DraftReplay draft;
    // Files a pick ahead of the line, so that replacing and appending give different results.
    draft.picks_seen(1, {10});
    ScriptedPick line(1, c.history, c.selections);
    draft.pick_seen(line);
    EXPECT_EQ(draft.picks(1), c.picks) << c.what;
    // For a reservation the expected log goes from "reservation? 0" straight to "reservation? 1",
    // which shows its card is never read.
    EXPECT_EQ(line.asked, c.asked) << c.what;
  }
}

}  // namespace
}  // namespace qv::watchers
