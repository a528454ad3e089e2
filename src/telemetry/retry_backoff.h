// The back-off after failed uploads: each failure doubles the wait before the
// next attempt, from 60 seconds up to a ceiling, and one success clears it.
// Delays are whole seconds; 0 means no back-off.
#pragma once

namespace qv::telemetry {

inline constexpr long long kFirstRetryDelayS = 60;

// The delay after one more failure, given the delay in force: from none,
// failures in a row give 60, 120, 240, 480, then the ceiling (600 by default).
// Never below 60, whatever the ceiling.
long long next_retry_delay(long long current_s, long long ceiling_s);

// The delay in force after an upload ended: none once it was sent, one step
// up from `current_s` once it failed. The ceiling, `ceiling_s()`, is asked for
// only after a failure.
template <typename Ceiling>
long long retry_delay_after(bool sent, long long current_s, Ceiling&& ceiling_s) {
  return sent ? 0 : next_retry_delay(current_s, ceiling_s());
}

// Whether an attempt must wait: a delay is in force and fewer than `delay_s`
// seconds have passed since the last attempt began.
bool retry_pending(long long delay_s, double last_attempt_unix, double now_unix);

}  // namespace qv::telemetry
