#include "watchers/draft_replay.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qv::watchers {
namespace {

using Ids = std::vector<CardId>;

struct DraftCase {
  const char* what;
  std::function<void(DraftReplay&)> lines;
  DraftToken token;  // whose picks are checked
  Ids picks;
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
    const DraftScan scan = draft.scan(7, c.picks.size());
    EXPECT_EQ(scan.recent_picks, c.picks.size()) << c.what;
    EXPECT_EQ(scan.cards_left, c.pack_open ? 7u : 0u) << c.what;
  }
}

}  // namespace
}  // namespace qv::watchers
