// Threads running C++ and the end of the process.
//
// When the interpreter finalizes, a thread other than the finalizing one that
// takes the GIL back is ended with pthread_exit, and its unwinding would run
// the destructors of the Python objects our C++ frames hold without the GIL:
// a crash at exit. Any Python code those frames call can take the GIL back
// (the interpreter lets it go every few milliseconds). So such a thread hangs
// where it first meets us once finalizing has begun: coming back from
// without_gil, or at the first C++ frame of ours that the end's unwind
// reaches, before any cleanup of ours runs (daemon_exit.cc). No call site
// needs a guard of its own.
//
// Until then every thread runs on as it would in plain Python: the atexit
// handlers that run after the modules' own (logging's shutdown, a host's
// state save, anything registered before the package's first import) may
// need a lock that any thread holds. The modules' atexit handler only
//  - waits, a bounded time, for the calls under way when it starts (Python
//    sections, below) to end; a call that starts meanwhile waits at their
//    door until that wait is over, so that new calls cannot keep the ones
//    under way from ending (one that needs a lock a thread at the door holds
//    ends at the bound); a thread away from the interpreter in without_gil (a
//    request, a file read) or waiting for another thread (join_thread) holds
//    nothing up;
//  - stops the modules' own loop threads (DaemonLoop) for good at their
//    checks between two rounds, where they hold none of the modules' locks,
//    so that a program whose only busy threads are the modules' own ends at
//    once.
// The thread that runs the handler is never stopped or held: atexit handlers
// after it may still stop services. A forked child starts with only what its
// forking thread holds. Thread-safe.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

struct _ts;

namespace qv {

// Takes the GIL back for `state`. Once the interpreter finalizes, a thread
// other than the exiting one hangs here instead.
void restore_thread_or_hang(struct _ts* state);
// Lets the GIL go; in a call under way, the exit does not wait for the thread
// meanwhile.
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

// Registers the atexit handler and the reset of a forked child once; call at
// module import (GIL held).
void install_daemon_exit_handler();

// The calling thread holds Python objects in C++ frames for the scope: a call
// the exit waits for when it is under way as the exit begins. Entered and
// left with the GIL held; sections nest, and a thread counts once however
// deep. Entering one while the exit waits holds the thread at the door (GIL
// released) until the wait is over. Cheap: a thread-local record and an
// atomic count. Every method made with make_method or def_bridge_method runs
// in one (a pybind11 call guard).
class PythonSection {
 public:
  PythonSection();
  ~PythonSection();
  PythonSection(const PythonSection&) = delete;
  PythonSection& operator=(const PythonSection&) = delete;
};

// For the scope, GIL held, the calling thread waits for another one (a join):
// the exit does not wait for it meanwhile.
class WaitingForAnotherThread {
 public:
  WaitingForAnotherThread();
  ~WaitingForAnotherThread();
  WaitingForAnotherThread(const WaitingForAnotherThread&) = delete;
  WaitingForAnotherThread& operator=(const WaitingForAnotherThread&) = delete;
};

// A lock of the modules' own objects is held (HeldLock counts them): a loop
// never stops at its check while one is.
void module_lock_taken();
void module_lock_released();

// The loop of a thread a module started itself, a section for the loop's
// lifetime.
class DaemonLoop {
 public:
  DaemonLoop() = default;
  DaemonLoop(const DaemonLoop&) = delete;
  DaemonLoop& operator=(const DaemonLoop&) = delete;

  // Between two rounds, GIL held: once the process is exiting (and this is
  // not the thread running the exit), releases the GIL and never returns,
  // unless a module's lock is held here.
  void park_if_exiting();

 private:
  PythonSection section_;
};

// For tests: how many other threads are in a call the exit would wait for,
// and whether the exit's wait for them ended at its bound.
int calls_under_way();
bool exit_wait_ran_out();

}  // namespace qv
