#include "common/python/event_wait.h"

#include <algorithm>
#include <chrono>

#include "common/python/calls.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

namespace {

// Short enough that exit (which waits a bounded time for the calls under way)
// is never held up noticeably.
constexpr double kSliceS = 0.25;

double monotonic_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Calls `wait_slice(seconds)` until it reports the wait over or `seconds`
// have passed, calling `between` between slices; returns `ready()` once the
// time is up. Any timeout, however large, stays a slice Python accepts.
template <typename WaitSlice, typename Ready, typename Between>
bool sliced_wait(double seconds, WaitSlice&& wait_slice, Ready&& ready, Between&& between) {
  const double end = monotonic_s() + seconds;
  for (;;) {
    double left = end - monotonic_s();
    if (!(left > 0)) return ready();
    if (wait_slice(std::min(left, kSliceS))) return true;
    between();
  }
}

}  // namespace

bool wait_for_event(py::handle event, double seconds, DaemonLoop& loop) {
  py::object wait = event.attr("wait");
  auto is_set = [&] { return is_truthy(event.attr("is_set")()); };
  return sliced_wait(
      seconds, [&](double slice) { return is_truthy(call(wait, slice)); }, is_set, [&] { loop.park_if_exiting(); });
}

void join_thread(py::handle thread, double seconds) {
  WaitingForAnotherThread waiting;
  py::object join = thread.attr("join");
  auto ended = [&] { return !is_truthy(thread.attr("is_alive")()); };
  sliced_wait(
      seconds,
      [&](double slice) {
        call(join, slice);
        return ended();
      },
      ended, [] {});
}

}  // namespace qv
