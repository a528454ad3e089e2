/*
 * Computes where the replay window starts and how much of it is scanned.
 */
#include "watchers/replay_window.h"

#include <algorithm>

#include "watchers/line_breaks.h"

namespace qv::watchers {

std::int64_t replay_window_start(std::int64_t size) { return size - std::min(size, kReplayWindowBytes); }

std::size_t replay_window_length(std::string_view window, std::int64_t start) {
  const std::size_t complete = complete_lines_length(window);
  // No complete line from inside the log: the window is scanned whole.
  return complete > 0 || start == 0 ? complete : window.size();
}

}  // namespace qv::watchers
