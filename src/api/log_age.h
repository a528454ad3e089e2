// The age of the newest per-match game log, as the dashboard's log-watch
// status shows it: whole seconds since the latest modification among the
// logs found, or kNoLogAge when there is nothing to tell it from.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

namespace qv::api {

// The age shown when no log was found, or no found log's time could be read.
inline constexpr long long kNoLogAge = -1;

// The age of the newest of the logs modified at `mtimes` (0 for a log whose
// time could not be read), against `now()` on the same clock: the difference
// truncated toward zero, and 0 for a log dated after now (a clock set back).
// kNoLogAge when the newest time is not above 0; `now()` is then not asked.
template <typename Now>
long long newest_log_age_s(std::span<const double> mtimes, Now&& now) {
  double newest = 0.0;
  bool first = true;
  for (double t : mtimes) {
    if (first || t > newest) newest = t;
    first = false;
  }
  if (!(newest > 0)) return kNoLogAge;
  return std::max(0LL, static_cast<long long>(std::trunc(now() - newest)));
}

}  // namespace qv::api
