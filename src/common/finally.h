// try/finally for C++ steps: the cleanup runs whether or not the step threw,
// and may throw itself. A destructor cannot do this, since it must not throw,
// and a cleanup that calls into Python can always raise: Ctrl+C's
// KeyboardInterrupt surfaces in whatever Python code runs next.
#pragma once

#include <utility>

namespace qv {

// Runs `step`, then `cleanup`. As in Python, an exception of the cleanup
// leaves in place of the step's; otherwise the step's leaves after the
// cleanup ran.
template <typename Step, typename Cleanup>
void run_then_finally(Step&& step, Cleanup&& cleanup) {
  try {
    std::forward<Step>(step)();
  } catch (...) {
    cleanup();
    throw;
  }
  std::forward<Cleanup>(cleanup)();
}

}  // namespace qv
