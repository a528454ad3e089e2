#include "common/daemon_exit.h"

#include <pybind11/pybind11.h>

#include <cxxabi.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace py = pybind11;

namespace qv {

namespace {

// How long exit waits for the loops to park: a loop checks once a cycle.
constexpr auto kParkWait = std::chrono::seconds(3);

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_exiting = false;
int g_running = 0;
int g_parked = 0;

void wait_for_loops_to_park() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_exiting = true;
  }
  py::gil_scoped_release unlocked;  // the loops need the GIL to reach their check
  std::unique_lock<std::mutex> lock(g_mutex);
  g_changed.wait_for(lock, kParkWait, [] { return g_parked >= g_running; });
}


[[noreturn]] void hang_forever() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
}

}  // namespace

struct _ts* save_thread() { return PyEval_SaveThread(); }

void restore_thread_or_hang(struct _ts* state) {
  try {
    PyEval_RestoreThread(state);
  } catch (abi::__forced_unwind&) {
    hang_forever();  // the process is ending; it takes this thread with it
  }
}

void install_daemon_exit_handler() {
  py::module_::import("atexit").attr("register")(py::cpp_function(&wait_for_loops_to_park));
}

DaemonLoop::DaemonLoop() {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_running;
}

DaemonLoop::~DaemonLoop() {
  std::lock_guard<std::mutex> lock(g_mutex);
  --g_running;
  g_changed.notify_all();
}

void DaemonLoop::park_if_exiting() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);  // held only for a few instructions
    if (!g_exiting) return;
    ++g_parked;
    g_changed.notify_all();
  }
  PyEval_SaveThread();  // never taken back
  hang_forever();
}

}  // namespace qv
