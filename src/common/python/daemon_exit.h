// Threads running C++ and the end of the process.
//
// Until the interpreter finalizes, every thread runs on as it would in plain
// Python, the modules' own loop threads included (they are daemon threads):
// the atexit handlers (logging's shutdown, a host's state save, a late
// cancel of a sign-in) may need a lock any thread holds, or a loop that sees
// their stop signal. Nothing here waits for a thread or stops one before then.
//
// Once the interpreter finalizes, a thread other than the finalizing one that
// takes the GIL back is ended with pthread_exit, and its unwinding would run
// the destructors of the Python objects our C++ frames hold without the GIL:
// a crash at exit. Any Python code those frames call can take the GIL back
// (the interpreter lets it go every few milliseconds). So such a thread hangs
// where it first meets us once finalizing has begun: coming back from
// without_gil, or at the first C++ frame of ours that the end's unwind
// reaches, before any cleanup of ours runs (daemon_exit.cc). No call site
// needs a guard of its own. Thread-safe.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

struct _ts;

namespace qv {

// Lets the GIL go (PyEval_SaveThread).
struct _ts* save_thread();
// Takes the GIL back for `state`. Once the interpreter finalizes, a thread
// other than the one running the exit hangs here instead.
void restore_thread_or_hang(struct _ts* state);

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

// Registers, once, the atexit handler that notes which thread runs the exit:
// the one thread that goes on once the interpreter finalizes. Call at module
// import (GIL held). The handler waits only for the module's thread starts
// under way (thread_start.h), for a short bound, and for no thread.
void install_daemon_exit_handler();

}  // namespace qv
