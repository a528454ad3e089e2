// Holding a Python lock (threading.Lock) from C++ for a scope, taken the way
// a Python caller takes it: acquire() lets other threads run while it waits,
// so no thread ever waits for the lock while it keeps the interpreter from
// the lock's holder. Needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

class PyLockHold {
 public:
  // Acquires `lock`; an error of acquire() propagates and nothing is held.
  explicit PyLockHold(pybind11::object lock) : lock_(std::move(lock)) { lock_.attr("acquire")(); }

  // Releases the lock, also while an exception unwinds: a failing release()
  // is swallowed and the pending error, if any, is kept.
  ~PyLockHold() {
    pybind11::error_scope keep_pending_error;
    PyObject* r = PyObject_CallMethod(lock_.ptr(), "release", nullptr);
    if (r)
      Py_DECREF(r);
    else
      PyErr_Clear();
  }
  PyLockHold(const PyLockHold&) = delete;
  PyLockHold& operator=(const PyLockHold&) = delete;

 private:
  pybind11::object lock_;
};

}  // namespace qv
