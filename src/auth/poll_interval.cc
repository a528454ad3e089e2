/*
 * Init values rise to the floor; status values below it are rejected, and the rest are truncated.
 */
#include "auth/poll_interval.h"

#include <algorithm>
#include <cmath>

namespace qv::auth {

long long init_poll_interval(long long whole_seconds) { return std::max(whole_seconds, kMinPollIntervalS); }

std::optional<double> status_poll_interval(double asked) {
  if (!std::isfinite(asked) || !(asked >= static_cast<double>(kMinPollIntervalS))) return std::nullopt;
  // Checked before truncating, so 1.5 gives 1.0, still at the floor.
  return std::trunc(asked);
}

}  // namespace qv::auth
