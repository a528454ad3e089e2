// Which per-match logs the match-log watcher keeps tailing in a cycle: a new
// log is picked up while it is fresh; a tailed log is dropped once its match
// has ended and the file has gone quiet, or once its tail is too old.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::watchers {

// The watcher's tunable limits, in seconds and bytes. The defaults are
// whole numbers.
struct TailLimits {
  double discovery_window_s = 120;
  double tail_max_age_s = 28800;
  double end_retire_quiet_s = 600;
  double end_resume_min_bytes = 1500;
};

// Each limit with the name of the module constant that sets it.
struct TailLimitName {
  const char* name;
  double TailLimits::*limit;
};

inline constexpr TailLimitName kTailLimitNames[] = {
    {"DISCOVERY_WINDOW_S", &TailLimits::discovery_window_s},
    {"TAIL_SAFETY_MAX_AGE_S", &TailLimits::tail_max_age_s},
    {"END_RETIRE_QUIET_S", &TailLimits::end_retire_quiet_s},
    {"END_RESUME_MIN_BYTES", &TailLimits::end_resume_min_bytes},
};

// An untailed log is picked up when written at most the discovery window
// before `now` (or after it).
bool is_freshly_written(double now, double mtime, const TailLimits& limits);

// The end flag of a tailed log: when the match's end was read, and the
// file's size then.
struct EndFlag {
  double flagged_at = 0;
  double size_at_flag = 0;
};

struct TailVerdict {
  bool keep = false;
  bool clear_end_flag = false;  // the match goes on: another game is written
};

// The verdict for a tailed log. `current_size` is read only for a flagged
// log (nothing when it cannot be read: the size at flagging stands in);
// `opened_at` is when the tail was opened (nothing: `now`).
TailVerdict judge_tailed_log(double now, double mtime, const std::optional<EndFlag>& flag,
                             std::optional<double> current_size, std::optional<double> opened_at,
                             const TailLimits& limits);

// Indexes of `mtimes` ordered oldest first, equal times in their given order;
// a time that could not be read sorts as 0.0.
std::vector<std::size_t> oldest_first(const std::vector<std::optional<double>>& mtimes);

}  // namespace qv::watchers
