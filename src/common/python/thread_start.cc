#include "common/python/thread_start.h"

#include <atomic>
#include <thread>

#include "common/python/daemon_exit.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

namespace {

// Starts that have counted themselves and not yet returned. A start counts
// itself before it looks at the main thread, and the exit handler reads the
// count after threading's shutdown has ended the main thread: a start the
// handler does not see finds the main thread ended and refuses.
std::atomic<int> g_starts_under_way{0};

struct CountedStart {
  CountedStart() { g_starts_under_way.fetch_add(1); }
  ~CountedStart() { g_starts_under_way.fetch_sub(1); }
  CountedStart(const CountedStart&) = delete;
  CountedStart& operator=(const CountedStart&) = delete;
};

bool main_thread_ended() {
  py::object main = py::module_::import("threading").attr("main_thread")();
  return !is_truthy(main.attr("is_alive")());
}

}  // namespace

void start_thread(py::handle thread) {
  CountedStart counted;
  if (main_thread_ended()) {
    PyErr_SetString(PyExc_RuntimeError, "can't create new thread at interpreter shutdown");
    throw py::error_already_set();
  }
  thread.attr("start")();
}

void wait_for_thread_starts(std::chrono::milliseconds bound) {
  if (g_starts_under_way.load() == 0) return;
  without_gil([bound] {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (g_starts_under_way.load() != 0 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
}

void forget_thread_starts() { g_starts_under_way.store(0); }

}  // namespace qv
