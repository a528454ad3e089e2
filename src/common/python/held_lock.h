// A Python lock (threading.Lock or RLock) held by C++ code for a scope, the
// way `with obj._lock:` holds it: acquire() lets other threads run while it
// waits, so no thread ever waits for the lock while it keeps the interpreter
// from the lock's holder. Only ever a local of the scope it guards: its
// destructor may throw.
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

class HeldLock {
 public:
  // Acquires `lock`; needs the GIL. Errors of acquire() propagate.
  explicit HeldLock(pybind11::object lock);
  // Releases it, keeping any Python error already pending. A release that
  // fails as `except Exception` would catch is swallowed; a KeyboardInterrupt
  // or SystemExit leaves, as it leaves a `with` block, unless an exception
  // already leaves the scope: that one goes on, since C++ cannot replace it.
  // The locks held here (threading's) run no Python code in release(), so no
  // signal handler runs there.
  ~HeldLock() noexcept(false);
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  pybind11::object lock_;
  int exceptions_at_start_;
};

}  // namespace qv
