#include "common/python/wall_clock.h"

#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/held_module.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

namespace {

// Held, so that a reading costs an attribute lookup and a call.
constinit HeldModule kTimeModule("time");

}  // namespace

py::object wall_clock_reading() {
  static constinit Key time_name("time");
  return call_method(kTimeModule.get(), time_name);
}

double wall_clock_now() { return py_float_value(wall_clock_reading()); }

}  // namespace qv
