#include "telemetry/pending_file.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::telemetry {
namespace {

using Kind = PendingFileChange::Kind;

std::string show(const std::vector<EventKey>& keys) {
  std::string text;
  for (EventKey key : keys) text += std::to_string(key) + " ";
  return text;
}

TEST(PendingFileChange, KeepsWhatStillWaitsInFileOrderAndGoesWhenNothingDoes) {
  struct Case {
    std::vector<EventKey> on_disk;
    std::unordered_set<EventKey> waiting;
    Kind kind;
    std::vector<std::size_t> kept;
  };
  const Case cases[] = {
      {{}, {}, Kind::keep, {}},                      // no file of ours: nothing to do
      {{}, {1, 2}, Kind::keep, {}},                  // events only in memory stay there
      {{1, 2, 3}, {1, 2, 3}, Kind::keep, {}},        // restored, none sent yet
      {{1, 2, 3}, {3, 2, 1, 9}, Kind::keep, {}},     // newer events do not enter the file
      {{1, 2, 3, 4}, {3, 4}, Kind::rewrite, {2, 3}},  // the first batch was sent
      {{1, 2, 3, 4}, {4, 2}, Kind::rewrite, {1, 3}},  // order is the file's, not memory's
      {{1, 2, 3}, {7, 8}, Kind::remove, {}},         // all sent (or dropped by the cap)
      {{1, 2, 3}, {}, Kind::remove, {}},             // a shutdown with nothing left
      {{5, 5, 6}, {5}, Kind::rewrite, {0, 1}},       // one identity listed twice stays twice
  };
  for (const Case& c : cases) {
    PendingFileChange change = pending_file_change(c.on_disk, c.waiting);
    EXPECT_EQ(change.kind, c.kind) << show(c.on_disk);
    EXPECT_EQ(change.kept, c.kept) << show(c.on_disk);
  }
}

TEST(PendingFileChange, ARestoredFileStaysUnlessItHeldNothing) {
  struct Case {
    std::size_t restored;
    Kind kind;
  };
  const Case cases[] = {
      {0, Kind::remove},   // {"events": []}, no "events" or null: nothing to keep it for
      {1, Kind::keep},     // kept until its events are sent
      {1200, Kind::keep},  // also when the buffer's cap drops some of them at once
  };
  for (const Case& c : cases) EXPECT_EQ(pending_file_at_restore(c.restored).kind, c.kind) << c.restored;
}

TEST(PendingFileChange, AShutdownWritesWhatWaitsAndRemovesAFileOfOursWhenNothingDoes) {
  struct Case {
    std::size_t on_disk, waiting;
    Kind kind;
  };
  const Case cases[] = {
      {0, 0, Kind::keep},     // nothing buffered and no file of ours: no file is written
      {3, 0, Kind::remove},   // its events went out since it was restored
      {0, 5, Kind::replace},  // first shutdown with events left
      {3, 5, Kind::replace},  // a restored file gets the newer events too
      {3, 2, Kind::replace},  // or loses the ones that were sent
  };
  for (const Case& c : cases) {
    PendingFileChange change = pending_file_at_shutdown(c.on_disk, c.waiting);
    EXPECT_EQ(change.kind, c.kind) << c.on_disk << " on disk, " << c.waiting << " waiting";
    EXPECT_TRUE(change.kept.empty()) << c.on_disk << " on disk, " << c.waiting << " waiting";
  }
}

}  // namespace
}  // namespace qv::telemetry
