// Daemon threads with a C++ body and the end of the process. When the
// interpreter finalizes, a daemon thread that takes the GIL back is ended with
// pthread_exit, and its unwinding runs C++ destructors that release Python
// objects without the GIL: a crash at exit. So loops park instead: an atexit
// handler (it runs while the interpreter still works) asks every loop to stop
// at its next check, where the thread lets the GIL go for good, and waits for
// them, a bounded time. Thread-safe.
#pragma once

namespace qv {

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
