/*
 * Holds a Python lock for a C++ scope: the constructor calls acquire(), and the destructor calls
 * release(). The count of uncaught exceptions taken at construction lets the destructor tell
 * whether it runs during unwinding.
 */
#include "common/python/held_lock.h"

#include <exception>

namespace py = pybind11;

namespace qv {

HeldLock::HeldLock(py::object lock) : lock_(std::move(lock)), exceptions_at_start_(std::uncaught_exceptions()) {
  lock_.attr("acquire")();
}

HeldLock::~HeldLock() noexcept(false) {
  const bool already_leaving = std::uncaught_exceptions() > exceptions_at_start_;
  py::error_scope keep_pending_error;
  PyObject* r = PyObject_CallMethod(lock_.ptr(), "release", nullptr);
  if (r) {
    Py_DECREF(r);
    return;
  }
  // The release's own error is dropped; error_scope then restores any error that was pending
  // before.
  if (already_leaving || keep_pending_error.type || PyErr_ExceptionMatches(PyExc_Exception)) {
    PyErr_Clear();
    return;
  }
  throw py::error_already_set();
}

}  // namespace qv
