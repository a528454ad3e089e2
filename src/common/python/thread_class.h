// Thread classes written in C++: the watchers are real subclasses of
// threading.Thread (isinstance holds, start() and join() are the inherited
// ones), made with type(name, (threading.Thread,), namespace) from methods
// implemented in C++. Instance state lives in the instance's __dict__, so the
// attributes are ordinary Python attributes. make_method also serves plain
// classes (plain_class.h).
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "common/python/bridge_method.h"
#include "common/python/daemon_exit.h"

namespace qv {

// Wraps a C++ function taking the instance as its first argument so that it
// binds like a def in a class body (obj.method is a bound method).
// `params` names the parameters after self, for the text signature.
pybind11::object thread_method(pybind11::cpp_function fn);

// A C++ function as a method with a text signature. pybind11 treats a function
// named "__init__" as a constructor of its own classes, so an initialiser
// goes by "init" inside and is stored under "__init__" by the caller. Any
// thread may call it, so it runs in a Python section (daemon_exit.h).
template <typename Func, typename... Extra>
pybind11::object make_method(const char* name, const char* params, Func&& f, const Extra&... extra) {
  install_daemon_exit_handler();
  if (std::string_view(name) == "__init__") name = "init";
  auto* doc = new std::string(text_signature(name, params));  // pybind11 keeps the pointer
  pybind11::options options;
  options.disable_function_signatures();
  return thread_method(pybind11::cpp_function(std::forward<Func>(f), pybind11::name(name), doc->c_str(),
                                              extra..., pybind11::call_guard<PythonSection>()));
}

// type(name, (threading.Thread,), namespace) with __module__ and __qualname__
// set from `module`; the class is also stored as module.<name>.
pybind11::object make_thread_class(pybind11::module_& module, const char* name,
                                   pybind11::dict namespace_);

// threading.Thread.__init__(self, daemon=True).
void init_daemon_thread(pybind11::handle self);

}  // namespace qv
