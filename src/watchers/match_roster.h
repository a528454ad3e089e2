// One cycle of the match-log watcher over the per-match logs its listing
// found: which logs it keeps tailing or starts to tail (each judged as
// tail_keeping.h says), the order in which it opens, announces and drains
// them (oldest first, so that the newest match is announced last), and the
// tailed logs it retires because the cycle kept none of them.
//
// The watcher's books (its tails, announced matches, end flags and opening
// times) and the files stay the caller's, reached through MatchBooks: the
// cycle asks and changes them only in the order run_match_cycle gives, so
// books kept as Python objects see the same calls as ever. Not thread-safe;
// one watcher thread runs its cycles one after the other.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "watchers/log_listing.h"
#include "watchers/tail_keeping.h"

namespace qv::watchers {

// A log the cycle keeps: its place in the listing and, when it was tailed
// already, its place among the tailed entries.
struct KeptLog {
  std::size_t listed = 0;
  std::optional<std::size_t> tailed;

  bool operator==(const KeptLog&) const = default;
};

// What the cycle asks of the watcher's books, its clock and settings, and
// the listed files. `tailed` numbers the entries tailed_paths() gave;
// `stale` numbers the entries gather_stale() collected.
class MatchBooks {
 public:
  virtual ~MatchBooks() = default;

  virtual double now() = 0;
  virtual TailLimits limits() = 0;
  // The full paths of the tailed entries, in the books' order; nothing for
  // an entry that is not a text path.
  virtual std::vector<std::optional<std::string>> tailed_paths() = 0;

  // The listed log's size and modification time now; nothing when the file
  // cannot be read.
  virtual std::optional<double> size_now(std::size_t listed) = 0;
  virtual std::optional<double> mtime_now(std::size_t listed) = 0;

  // The end flag of a tailed entry, when its match's end was read; when its
  // tail was opened, when that is known.
  virtual std::optional<EndFlag> end_flag(std::size_t tailed) = 0;
  virtual std::optional<double> opened_at(std::size_t tailed) = 0;
  virtual void clear_end_flag(std::size_t tailed) = 0;

  virtual bool is_tailed(const KeptLog& log) = 0;
  // Opens the log's tail and notes when; false when that failed (the log is
  // tried again next cycle, the others go on).
  virtual bool open_tail(const KeptLog& log) = 0;
  virtual bool is_announced(const KeptLog& log) = 0;
  // Notes the match as announced and queues "match_change".
  virtual void announce(const KeptLog& log) = 0;

  // Collects the tailed entries now in the books that are none of `kept`,
  // in the books' order; returns how many.
  virtual std::size_t gather_stale(const std::vector<KeptLog>& kept) = 0;
  virtual void forget_tail(std::size_t stale) = 0;
  virtual void forget_opened_at(std::size_t stale) = 0;
  virtual void forget_end_flag(std::size_t stale) = 0;
  virtual void forget_announcement(std::size_t stale) = 0;
  // Queues "match_retired".
  virtual void queue_retired(std::size_t stale) = 0;

  // Queues the events the log's tail has read since the last cycle; a log
  // whose tail failed to open has none.
  virtual void drain(const KeptLog& log) = 0;
};

// The cycle over `listed`, the logs of one listing, whose names follow
// `prefix` in a full path. An empty listing changes nothing (a directory
// that is being replaced lists nothing for a moment). A tailed entry is the
// listed log whose full path it is; a listed log whose time cannot be read
// is left alone.
void run_match_cycle(const std::vector<ListedLog>& listed, const std::string& prefix, MatchBooks& books);

}  // namespace qv::watchers
