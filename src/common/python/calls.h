// Calls into Python through vectorcall, without building argument tuples: the
// bindings make them for every row of every call. Each gives an owning object
// or throws the error the call raised.
#pragma once

#include <pybind11/pybind11.h>

#include "common/python/new_reference.h"

namespace qv {

// callable(argument).
inline pybind11::object call_one(pybind11::handle callable, pybind11::handle argument) {
  return steal_or_throw(PyObject_CallOneArg(callable.ptr(), argument.ptr()));
}

// value.<name>(), the method looked up as Python code looks it up.
inline pybind11::object call_method(pybind11::handle value, pybind11::handle name) {
  return steal_or_throw(PyObject_CallMethodNoArgs(value.ptr(), name.ptr()));
}

}  // namespace qv
