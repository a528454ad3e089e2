#include "common/event_wait.h"

#include <algorithm>
#include <chrono>

#include "common/py_values.h"

namespace py = pybind11;

namespace qv {

namespace {

// Short enough that exit (which waits up to 3 seconds for the loops to park)
// is never held up noticeably.
constexpr double kSliceS = 0.25;

double monotonic_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool wait_for_event(py::handle event, double seconds, DaemonLoop& loop) {
  const double end = monotonic_s() + seconds;
  py::object wait = event.attr("wait");
  for (;;) {
    double left = end - monotonic_s();
    if (!(left > 0)) return is_truthy(event.attr("is_set")());
    if (is_truthy(wait(std::min(left, kSliceS)))) return true;
    loop.park_if_exiting();
  }
}

}  // namespace qv
