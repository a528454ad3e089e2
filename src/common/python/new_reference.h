// A new reference handed back by the CPython API, taken into an owning
// pybind11 object; a null result means the call set a Python exception.
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

// The owning object for `result`; throws error_already_set (the pending Python
// exception) when `result` is null. T is py::object or a subtype such as py::str.
template <typename T = pybind11::object>
T steal_or_throw(PyObject* result) {
  if (!result) throw pybind11::error_already_set();
  return pybind11::reinterpret_steal<T>(result);
}

}  // namespace qv
