#include "watchers/text_log_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::watchers {
namespace {

// A log the game client writes, polled as the text-log watcher polls it: every
// byte read is counted.
struct PolledLog {
  std::string bytes;
  FileIdentity identity{1, 1};
  TextLogTail tail;
  std::int64_t shown = 0;  // the watcher's read position
  std::size_t bytes_read = 0;

  std::string poll() {
    TextLogTail::Plan plan = tail.plan("mtgo.log", shown, {static_cast<std::int64_t>(bytes.size()), identity});
    if (plan.restart) shown = 0;
    if (!plan.read_from) return "";
    const std::string read = bytes.substr(static_cast<std::size_t>(*plan.read_from));
    bytes_read += read.size();
    std::string lines = tail.take(read);
    shown = tail.shown_offset();
    return lines;
  }
};

TEST(TextLogTail, ALongUnfinishedLineIsReadOnceWhileItGrows) {
  PolledLog log;
  log.bytes = "first\n";
  log.tail.restart("mtgo.log", 6, log.identity);  // the replay placed the position after it
  log.shown = 6;
  const std::string piece(100'000, 'x');
  for (int i = 0; i < 50; ++i) {
    log.bytes += piece;
    EXPECT_EQ(log.poll(), "");
    EXPECT_EQ(log.shown, 6) << "the unfinished line is not handled yet";
  }
  log.bytes += "\r\nnext";
  EXPECT_EQ(log.poll(), std::string(5'000'000, 'x') + "\r\n");
  EXPECT_EQ(log.shown, 5'000'008);
  EXPECT_EQ(log.bytes_read, log.bytes.size() - 6) << "every byte after the position read exactly once";
  EXPECT_EQ(log.poll(), "");  // nothing new: nothing read
  EXPECT_EQ(log.bytes_read, log.bytes.size() - 6);
}

// A line end may arrive in pieces; a CR alone already ends a line.
TEST(TextLogTail, LineEndsSplitAcrossPolls) {
  struct Case {
    std::vector<std::string> writes;
    std::vector<std::string> lines;  // per poll
  };
  const std::vector<Case> cases = {
      {{"a\xE2\x80", "\xA8" "b\n"}, {"", "a\xE2\x80\xA8" "b\n"}},
      {{"a\xE2", "\x80", "\xA9"}, {"", "", "a\xE2\x80\xA9"}},
      {{"a\xC2", "\x85"}, {"", "a\xC2\x85"}},
      {{"a\r", "\nb\n"}, {"a\r", "\nb\n"}},
      {{"a\xE2\x80", "x\n"}, {"", "a\xE2\x80x\n"}},
  };
  for (const Case& c : cases) {
    PolledLog log;
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
      log.bytes += c.writes[i];
      EXPECT_EQ(log.poll(), c.lines[i]) << "write " << i;
    }
    EXPECT_EQ(log.bytes_read, log.bytes.size());
  }
}

TEST(TextLogTail, AReplacedOrShortenedLogIsReadFromItsStart) {
  PolledLog log;
  log.bytes = "old line\npartial";
  EXPECT_EQ(log.poll(), "old line\n");

  // Another file at the same path, already longer than the position.
  log.bytes = "new file, first line\nsecond\n";
  log.identity = {1, 2};
  EXPECT_EQ(log.poll(), "new file, first line\nsecond\n");
  EXPECT_EQ(log.shown, 28);

  // The same file cut short of the position.
  log.bytes = "cut\n";
  EXPECT_EQ(log.poll(), "cut\n");

  // Cut inside the kept unfinished line and rewritten: read from the line's start.
  log.bytes += "unfinished";
  EXPECT_EQ(log.poll(), "");
  log.bytes = "cut\nredone\n";
  EXPECT_EQ(log.poll(), "redone\n");
  EXPECT_EQ(log.shown, 11);
}

TEST(TextLogTail, APositionSetFromOutsideDropsTheKeptLine) {
  PolledLog log;
  log.bytes = "one\ntwo";
  EXPECT_EQ(log.poll(), "one\n");
  log.shown = 0;
  log.bytes += "\n";
  EXPECT_EQ(log.poll(), "one\ntwo\n");
  log.tail.restart("mtgo.log", 4, log.identity);
  log.shown = 4;
  log.bytes += "three\n";
  EXPECT_EQ(log.poll(), "two\nthree\n");
}

}  // namespace
}  // namespace qv::watchers
