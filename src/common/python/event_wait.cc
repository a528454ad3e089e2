#include "common/python/event_wait.h"

#include <algorithm>
#include <chrono>

#include "common/python/calls.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

namespace {

// Well within what a lock's acquire() accepts (threading.TIMEOUT_MAX).
constexpr double kSliceS = 0.25;

double monotonic_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Calls `wait_slice(seconds)` until it reports the wait over or `seconds`
// have passed; returns `ready()` once the time is up.
template <typename WaitSlice, typename Ready>
bool sliced_wait(double seconds, WaitSlice&& wait_slice, Ready&& ready) {
  const double end = monotonic_s() + seconds;
  for (;;) {
    double left = end - monotonic_s();
    if (!(left > 0)) return ready();
    if (wait_slice(std::min(left, kSliceS))) return true;
  }
}

}  // namespace

bool wait_for_event(py::handle event, double seconds) {
  py::object wait = event.attr("wait");
  auto is_set = [&] { return is_truthy(event.attr("is_set")()); };
  return sliced_wait(seconds, [&](double slice) { return is_truthy(call(wait, slice)); }, is_set);
}

void join_thread(py::handle thread, double seconds) {
  py::object join = thread.attr("join");
  auto ended = [&] { return !is_truthy(thread.attr("is_alive")()); };
  sliced_wait(
      seconds,
      [&](double slice) {
        call(join, slice);
        return ended();
      },
      ended);
}

}  // namespace qv
