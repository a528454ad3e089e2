// Threads running C++ and the end of the process. When the interpreter
// finalizes, a thread other than the finalizing one that takes the GIL back
// is ended with pthread_exit, and its unwinding runs the destructors of the
// Python objects our C++ frames hold without the GIL: a crash at exit. Any
// Python code those frames call can take the GIL back (the interpreter lets
// it go every few milliseconds), so no frame holding Python objects may be on
// the stack of such a thread once finalizing begins.
//
// So such frames run in a Python section, and sections park at exit: an
// atexit handler (it runs while the interpreter still works) marks the process
// as exiting and waits, a bounded time, until every section of another thread
// has either been left or parked. A section parks where it enters (nested or
// not), where it comes back from without_gil (a request, a file read: it
// counts as parked while away, so a request under way never holds the exit
// up) and at explicit checks (park_if_exiting); a parked thread lets the GIL
// go for good and hangs until the process ends. The thread that runs the
// handler never parks: atexit handlers after it may still stop services.
// Long waits in a section are sliced so that it reaches a check between two
// slices (event_wait.h). Thread-safe.
//
// The wait is bounded, so a thread may still be running Python code when
// finalizing begins (a host's listener that keeps working, a queue whose put
// blocks, a mapping's method, a sibling's first import, a lock's acquire), in
// a section or not; the interpreter ends it when it next takes the GIL. Such a
// thread hangs at the first frame of ours that the end reaches, before any
// cleanup of ours runs (daemon_exit.cc), so no call site needs a guard of its
// own.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

struct _ts;

namespace qv {

// Takes the GIL back for `state`. A thread in a section that finds the process
// exiting hangs here instead.
void restore_thread_or_hang(struct _ts* state);
// Lets the GIL go; in a section, counts the thread as parked meanwhile.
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

// Registers the atexit handler once; call at module import (GIL held).
void install_daemon_exit_handler();

// The calling thread holds Python objects in C++ frames for the scope.
// Entered and left with the GIL held; sections nest, and a thread counts once
// however deep. Entering one once the process is exiting parks the thread
// (never on the thread running the exit). Cheap: a thread-local count and an
// atomic one. Every method made with make_method or def_bridge_method runs in
// one (a pybind11 call guard).
class PythonSection {
 public:
  PythonSection();
  ~PythonSection();
  PythonSection(const PythonSection&) = delete;
  PythonSection& operator=(const PythonSection&) = delete;
};

// In a section, GIL held: when the process is exiting (and this is not the
// thread running the exit), releases the GIL and never returns.
void park_if_exiting();

// A thread's daemon loop, a section for the loop's lifetime that parks at its
// checks between cycles.
class DaemonLoop {
 public:
  DaemonLoop() = default;
  DaemonLoop(const DaemonLoop&) = delete;
  DaemonLoop& operator=(const DaemonLoop&) = delete;

  // Between cycles, GIL held: when the process is exiting, releases the GIL
  // and never returns.
  void park_if_exiting() { qv::park_if_exiting(); }

 private:
  PythonSection section_;
};

}  // namespace qv
