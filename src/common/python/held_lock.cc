#include "common/python/held_lock.h"

namespace py = pybind11;

namespace qv {

HeldLock::HeldLock(py::object lock) : lock_(std::move(lock)) {
  lock_.attr("acquire")();
}

HeldLock::~HeldLock() {
  py::error_scope keep_pending_error;
  PyObject* r = PyObject_CallMethod(lock_.ptr(), "release", nullptr);
  if (r)
    Py_DECREF(r);
  else
    PyErr_Clear();
}

}  // namespace qv
