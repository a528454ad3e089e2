/*
 * Decides per poll whether a per-match log is picked up or kept tailed, and orders logs by
 * modification time.
 */
#include "watchers/tail_keeping.h"

#include <algorithm>
#include <numeric>

namespace qv::watchers {

bool is_freshly_written(double now, double mtime, const TailLimits& limits) {
  return now - mtime <= limits.discovery_window_s;
}

TailVerdict judge_tailed_log(double now, double mtime, const std::optional<EndFlag>& flag,
                             std::optional<double> current_size, std::optional<double> opened_at,
                             const TailLimits& limits) {
  TailVerdict verdict;
  if (flag) {
    const double size = current_size.value_or(flag->size_at_flag);
    // Growth past the resume limit since flagging clears the flag, and the tail's age alone
    // decides. Otherwise a file quiet longer than end_retire_quiet_s is dropped at once, with keep
    // false.
    if (size - flag->size_at_flag > limits.end_resume_min_bytes) {
      verdict.clear_end_flag = true;
    } else if (now - mtime > limits.end_retire_quiet_s) {
      return verdict;
    }
  }
  verdict.keep = !(now - opened_at.value_or(now) > limits.tail_max_age_s);
  return verdict;
}

std::vector<std::size_t> oldest_first(const std::vector<std::optional<double>>& mtimes) {
  std::vector<std::size_t> order(mtimes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return mtimes[a].value_or(0.0) < mtimes[b].value_or(0.0);
  });
  return order;
}

}  // namespace qv::watchers
