// Thread classes written in C++: the watchers are real subclasses of
// threading.Thread (isinstance holds, start() and join() are the inherited
// ones), made with type(name, (threading.Thread,), namespace) from methods
// implemented in C++ (make_method, signed_function.h). Instance state lives in
// the instance's __dict__, so the attributes are ordinary Python attributes.
// Needs threading imported (standard_modules.h).
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

// type(name, (threading.Thread,), namespace) with __module__ and __qualname__
// set from `module`; the class is also stored as module.<name>.
pybind11::object make_thread_class(pybind11::module_& module, const char* name,
                                   pybind11::dict namespace_);

// threading.Thread.__init__(self, daemon=True).
void init_daemon_thread(pybind11::handle self);

}  // namespace qv
