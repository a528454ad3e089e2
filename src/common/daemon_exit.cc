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
int g_parked = 0;  // parked for good, or away from the interpreter for now

// Whether the calling thread runs a daemon loop.
thread_local bool t_in_loop = false;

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

struct _ts* save_thread() {
  struct _ts* state = PyEval_SaveThread();
  if (t_in_loop) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_parked;
    g_changed.notify_all();
  }
  return state;
}

void restore_thread_or_hang(struct _ts* state) {
  if (t_in_loop) {
    std::unique_lock<std::mutex> lock(g_mutex);
    if (g_exiting) {
      lock.unlock();
      hang_forever();  // stays counted as parked; the interpreter is no longer ours
    }
    --g_parked;
  }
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
  t_in_loop = true;
}

DaemonLoop::~DaemonLoop() {
  std::lock_guard<std::mutex> lock(g_mutex);
  --g_running;
  t_in_loop = false;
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
