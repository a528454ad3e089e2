#include "telemetry/retry_backoff.h"

#include <algorithm>

namespace qv::telemetry {

long long next_retry_delay(long long current_s, long long ceiling_s) {
  long long base = current_s != 0 ? current_s : kFirstRetryDelayS / 2;
  // Past half the ceiling, doubling reaches it (and cannot overflow).
  long long doubled = base > ceiling_s / 2 ? ceiling_s : std::min(base * 2, ceiling_s);
  return std::max(kFirstRetryDelayS, doubled);
}

bool retry_pending(long long delay_s, double last_attempt_unix, double now_unix) {
  return delay_s > 0 && now_unix - last_attempt_unix < static_cast<double>(delay_s);
}

}  // namespace qv::telemetry
