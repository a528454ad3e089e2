// Threads running C++ and the end of the process. When the
// interpreter finalizes, a daemon thread that takes the GIL back is ended with
// pthread_exit, and its unwinding runs C++ destructors that release Python
// objects without the GIL: a crash at exit. So loops park instead: an atexit
// handler (it runs while the interpreter still works) asks every loop to stop
// at its next check, where the thread lets the GIL go for good, and waits for
// them, a bounded time. A loop that is away from the interpreter (in
// without_gil: a request, a file read) counts as parked meanwhile, and should
// the process be exiting when it comes back, it parks there, so a request under
// way never holds the exit up. Thread-safe.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

struct _ts;

namespace qv {

// Takes the GIL back for `state`. Should the finalizing interpreter end the
// thread instead, it hangs here, so no frame above it is unwound; so does a
// daemon loop's thread that finds the process exiting.
void restore_thread_or_hang(struct _ts* state);
// Lets the GIL go; on a daemon loop's thread, counts the loop as parked.
struct _ts* save_thread();

// Runs `work`, which must touch no Python object, with the GIL released, and
// returns its result. Use it for file reads and writes, sleeps and waits.
template <typename Work>
auto without_gil(Work&& work) -> decltype(work()) {
  struct _ts* state = save_thread();
  if constexpr (std::is_void_v<decltype(work())>) {
    std::exception_ptr failure;
    try {
      std::forward<Work>(work)();
    } catch (...) {
      failure = std::current_exception();
    }
    restore_thread_or_hang(state);
    if (failure) std::rethrow_exception(failure);
  } else {
    std::exception_ptr failure;
    decltype(work()) result{};
    try {
      result = std::forward<Work>(work)();
    } catch (...) {
      failure = std::current_exception();
    }
    restore_thread_or_hang(state);
    if (failure) std::rethrow_exception(failure);
    return result;
  }
}

// Registers the atexit handler; call once at module import (GIL held).
void install_daemon_exit_handler();

// Marks the calling thread as running a daemon loop for its lifetime.
class DaemonLoop {
 public:
  DaemonLoop();
  ~DaemonLoop();
  DaemonLoop(const DaemonLoop&) = delete;
  DaemonLoop& operator=(const DaemonLoop&) = delete;

  // Between cycles, GIL held: when the process is exiting, releases the GIL
  // and never returns.
  void park_if_exiting();
};

}  // namespace qv
