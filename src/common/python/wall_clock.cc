#include "common/python/wall_clock.h"

#include "common/python/dict_access.h"
#include "common/python/held_module.h"
#include "common/python/new_reference.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

namespace {

// Held, so that a reading costs an attribute lookup and a call.
constinit HeldModule kTimeModule("time");

}  // namespace

py::object wall_clock_reading() {
  static constinit Key time_name("time");
  py::object time_function = steal_or_throw(PyObject_GetAttr(kTimeModule.get().ptr(), time_name.ptr()));
  return steal_or_throw(PyObject_CallNoArgs(time_function.ptr()));
}

double wall_clock_now() { return py_float_value(wall_clock_reading()); }

}  // namespace qv
