#include "common/python/wall_clock.h"

#include "common/python/dict_access.h"
#include "common/python/new_reference.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

namespace {

// Imported on first use and held for the process, so that a reading costs an
// attribute lookup and a call. Set with the GIL; two threads that both import
// it leave one extra reference to a module that lives as long anyway.
PyObject* time_module() {
  static PyObject* module = nullptr;
  if (!module) module = steal_or_throw(PyImport_ImportModule("time")).release().ptr();
  return module;
}

}  // namespace

py::object wall_clock_reading() {
  static constinit Key time_name("time");
  py::object time_function = steal_or_throw(PyObject_GetAttr(time_module(), time_name.ptr()));
  return steal_or_throw(PyObject_CallNoArgs(time_function.ptr()));
}

double wall_clock_now() { return py_float_value(wall_clock_reading()); }

}  // namespace qv
