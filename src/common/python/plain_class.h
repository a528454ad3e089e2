// Classes written in C++ that are ordinary Python classes: made with
// type(name, bases, namespace) from methods implemented in C++ (see
// make_method in thread_class.h), so instances keep their state in __dict__
// as real attributes and the class can be subclassed and patched like one
// written in Python. The game record store is such a class.
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

// type(name, bases, namespace) with __module__ and __qualname__ set from
// `module`; the class is also stored as module.<name>. Errors of type()
// propagate.
pybind11::object make_class(pybind11::handle module, const char* name, pybind11::tuple bases,
                            pybind11::dict namespace_);

// make_class with no bases: a plain class deriving from object.
pybind11::object make_plain_class(pybind11::handle module, const char* name, pybind11::dict namespace_);

}  // namespace qv
