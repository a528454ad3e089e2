/*
 * Tests run_match_cycle against books that record each call that changes state, or reads a size,
 * as text. Each case therefore pins down both which logs are opened, announced, retired and
 * drained and the exact order of those calls. Cases set listed names with times relative to a
 * fixed clock, tailed full paths under "d/", end flags, opening times, sizes and failing opens.
 * Queries that only read state leave no trace.
 */
#include "watchers/match_roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qv::watchers {
namespace {

// A fixed clock, so each case can place modification times a set number of seconds before it.
constexpr double kNow = 10000;

// Books that record every call the cycle makes, by log name.
class TracedBooks final : public MatchBooks {
 public:
  // The listing handed to run_match_cycle; size_now, mtime_now and name() index into it by listed
  // position.
  std::vector<ListedLog> listed;
  // Entry t here is tailed number t; with the prefix "d/", the path "d/A" pairs with listed name
  // "A".
  std::vector<std::optional<std::string>> tailed;  // full paths
  std::map<std::size_t, EndFlag> flags;            // by tailed entry
  std::map<std::size_t, double> opened;            // by tailed entry
  std::map<std::string, double> sizes;             // by listed name
  std::set<std::string> announced, failing_opens;  // by listed name
  std::vector<std::string> trace;

  // The comma expression records the call and then returns the value, so the trace opens with
  // these three reads.
  double now() override { return note("now"), kNow; }
  TailLimits limits() override { return note("limits"), TailLimits{}; }
  std::vector<std::optional<std::string>> tailed_paths() override { return note("tailed"), tailed; }
  std::optional<double> size_now(std::size_t i) override {
    note("size " + listed[i].name);
    auto it = sizes.find(listed[i].name);
    return it == sizes.end() ? std::nullopt : std::optional<double>(it->second);
  }
  // Returns the listing's own time without a trace, so the oldest-first order follows the times
  // set in each case.
  std::optional<double> mtime_now(std::size_t i) override { return listed[i].mtime; }
  std::optional<EndFlag> end_flag(std::size_t t) override {
    auto it = flags.find(t);
    return it == flags.end() ? std::nullopt : std::optional<EndFlag>(it->second);
  }
  std::optional<double> opened_at(std::size_t t) override {
    auto it = opened.find(t);
    return it == opened.end() ? std::nullopt : std::optional<double>(it->second);
  }
  void clear_end_flag(std::size_t t) override { note("clear flag " + *tailed[t]); }
  bool is_tailed(const KeptLog& log) override { return log.tailed.has_value(); }
  bool open_tail(const KeptLog& log) override {
    note("open " + name(log));
    // The attempt is recorded even when it fails, so a failing open still shows in the trace.
    return !failing_opens.count(name(log));
  }
  bool is_announced(const KeptLog& log) override { return announced.count(name(log)) > 0; }
  void announce(const KeptLog& log) override { note("announce " + name(log)); }
  // A tailed entry is stale when no kept log carries its number; its path is stored so that the
  // later forget calls trace by path, with "?" for a non-text entry.
  std::size_t gather_stale(const std::vector<KeptLog>& kept) override {
    stale_.clear();
    for (std::size_t t = 0; t < tailed.size(); ++t)
      if (std::none_of(kept.begin(), kept.end(), [&](const KeptLog& log) { return log.tailed == t; }))
        stale_.push_back(tailed[t].value_or("?"));
    return stale_.size();
  }
  void forget_tail(std::size_t s) override { note("forget tail " + stale_[s]); }
  void forget_opened_at(std::size_t s) override { note("forget opened " + stale_[s]); }
  void forget_end_flag(std::size_t s) override { note("forget flag " + stale_[s]); }
  void forget_announcement(std::size_t s) override { note("forget announcement " + stale_[s]); }
  void queue_retired(std::size_t s) override { note("retired " + stale_[s]); }
  void drain(const KeptLog& log) override { note("drain " + name(log)); }

 private:
  void note(std::string call) { trace.push_back(std::move(call)); }
  std::string name(const KeptLog& log) const { return listed[log.listed].name; }
  std::vector<std::string> stale_;
};

using Trace = std::vector<std::string>;

// The five retirement calls for the tailed entry "d/old", in the order the cycle makes them.
const Trace kRetireOld = {"forget tail d/old", "forget opened d/old", "forget flag d/old",
                          "forget announcement d/old", "retired d/old"};

Trace concat(Trace a, const Trace& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(MatchRoster, OpensAnnouncesRetiresAndDrainsInOrder) {
  const Trace head = {"now", "limits", "tailed"};
  const struct {
    const char* what;
    std::function<void(TracedBooks&)> setup;
    Trace trace;  // after the clock, limits and tailed paths are read
  } cases[] = {
      {"fresh logs are opened and announced oldest first, then drained",
       [](TracedBooks& b) { b.listed = {{"A", kNow - 5}, {"B", kNow - 60}}; },
       {"open B", "announce B", "open A", "announce A", "drain B", "drain A"}},
      {"a log written before the discovery window is left alone",
       [](TracedBooks& b) { b.listed = {{"A", kNow - 121}, {"B", kNow - 120}}; },
       {"open B", "announce B", "drain B"}},
      {"a tailed, announced log is only drained",
       [](TracedBooks& b) {
         // Though last written 5000 seconds ago, a tailed log with no end flag is kept under the
         // default limits and only drained.
         b.listed = {{"A", kNow - 5000}};
         b.tailed = {"d/A"};
         b.announced = {"A"};
       },
       {"drain A"}},
      {"a tailed log not yet announced is announced",
       [](TracedBooks& b) {
         // Tailed but not yet announced: it needs no open, only the announcement, before it is
         // drained.
         b.listed = {{"A", kNow}};
         b.tailed = {"d/A"};
       },
       {"announce A", "drain A"}},
      {"a log whose tail fails to open is not announced; the others go on",
       [](TracedBooks& b) {
         // A, at 50 seconds old, is older than B and goes first; its open fails, so it gets no
         // announcement but is still drained.
         b.listed = {{"A", kNow - 50}, {"B", kNow - 5}};
         b.failing_opens = {"A"};
       },
       {"open A", "open B", "announce B", "drain A", "drain B"}},
      {"tailed entries the cycle does not keep are retired before the drains",
       [](TracedBooks& b) {
         // "d/old" has no listed log, so it alone is retired, between A's announcement pass and
         // its drain.
         b.listed = {{"A", kNow}};
         b.tailed = {"d/old", "d/A"};
         b.announced = {"A"};
       },
       concat(kRetireOld, {"drain A"})},
      {"an entry outside the listed directory is retired",
       [](TracedBooks& b) {
         // The tailed path "elsewhere/old" lacks the "d/" prefix, so listed "old" counts as new:
         // it is opened and announced while the old entry is retired.
         b.listed = {{"old", kNow}};
         b.tailed = {"elsewhere/old"};
       },
       {"open old", "announce old", "forget tail elsewhere/old", "forget opened elsewhere/old",
        "forget flag elsewhere/old", "forget announcement elsewhere/old", "retired elsewhere/old", "drain old"}},
      {"a listed log whose time cannot be read is not kept",
       [](TracedBooks& b) {
         // With no readable time, "old" is dropped before any judging, so no size is read and its
         // tailed entry is retired.
         b.listed = {{"old", std::nullopt}};
         b.tailed = {"d/old"};
       },
       kRetireOld},
      {"an ended match whose log went quiet is retired",
       [](TracedBooks& b) {
         b.listed = {{"old", kNow - 601}};
         b.tailed = {"d/old"};
         // The flag holds the time it was set (700 seconds ago) and the size then (100 bytes).
         b.flags = {{0, {kNow - 700, 100}}};
         // Last written 601 seconds ago and still 100 bytes, so its size is read once and the
         // quiet, ended log is retired.
         b.sizes = {{"old", 100}};
       },
       concat({"size old"}, kRetireOld)},
      {"an ended match whose log grew goes on, its flag cleared",
       [](TracedBooks& b) {
         b.listed = {{"A", kNow - 601}};
         b.tailed = {"d/A"};
         b.announced = {"A"};
         b.flags = {{0, {kNow - 700, 100}}};
         // The log grew from the flagged 100 bytes to 1601, so the flag is cleared and the match
         // stays tailed.
         b.sizes = {{"A", 1601}};
       },
       {"size A", "clear flag d/A", "drain A"}},
      {"a tail open longer than the safety age is retired",
       [](TracedBooks& b) {
         b.listed = {{"old", kNow}};
         b.tailed = {"d/old"};
         // Written just now, yet a tail opened 28801 seconds ago is retired under the default
         // limits.
         b.opened = {{0, kNow - 28801}};
       },
       kRetireOld},
  };
  for (const auto& c : cases) {
    TracedBooks books;
    c.setup(books);
    // Each case starts from fresh books and the prefix "d/", and must match the whole trace after
    // the three head reads.
    run_match_cycle(books.listed, "d/", books);
    EXPECT_EQ(books.trace, concat(head, c.trace)) << c.what;
  }
}

TEST(MatchRoster, AnEmptyListingChangesNothing) {
  TracedBooks books;
  books.tailed = {"d/A"};
  // Not even the clock is read, and the tailed "d/A" is left unretired.
  run_match_cycle({}, "d/", books);
  EXPECT_EQ(books.trace, Trace{});
}

}  // namespace
}  // namespace qv::watchers
