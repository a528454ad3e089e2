// Functions and methods written in C++ whose docstring opens with their text
// signature ("name(params)\n--\n\n"), pybind11's generated signature turned
// off so that nothing comes before it: inspect.signature() and
// getfullargspec() read the parameters from it. pywebview exposes a bridge
// method only when inspect.ismethod() is true for it and names its
// parameters from getfullargspec(). Module functions whose speed matters are
// fast functions instead (fast_function.h).
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <utility>

#include "common/python/daemon_exit.h"
#include "common/python/new_reference.h"

namespace qv {

// "name(params)\n--\n\n" followed by `doc`; `params` is the parameter list as
// Python would show it, e.g. "a, b=None".
inline std::string text_signature(std::string_view name, std::string_view params, std::string_view doc = {}) {
  std::string text;
  text.reserve(name.size() + params.size() + doc.size() + 7);
  text.append(name).append("(").append(params).append(")\n--\n\n").append(doc);
  return text;
}

// The text signature of a method: `self`, then `params`. `self` is written
// plainly, not as "$self": pybind11 functions carry a capsule as __self__, so
// inspect would take "$self" as already bound and drop it once too often.
inline std::string method_text_signature(std::string_view name, std::string_view params) {
  std::string with_self = "self";
  if (!params.empty()) with_self.append(", ").append(params);
  return text_signature(name, with_self);
}

// Defines the module function `name(params)` with `doc` after its text
// signature. `extra` are pybind11 attributes such as py::arg("a") = "", in the
// order of `params`.
template <typename Func, typename... Extra>
void def_function(pybind11::module_& module, const char* name, const char* params, const char* doc, Func&& f,
                  const Extra&... extra) {
  pybind11::options options;  // restores the previous settings when it goes
  options.disable_function_signatures();
  // pybind11 copies the docstring.
  module.def(name, std::forward<Func>(f), text_signature(name, params, doc).c_str(), extra...);
}

// Defines the method `name(self, params)` on the pybind11 class `cls`, which
// the web view calls on threads of its own.
template <typename Class, typename Func, typename... Extra>
void def_bridge_method(Class& cls, const char* name, const char* params, Func&& f, const Extra&... extra) {
  install_daemon_exit_handler();
  pybind11::options options;
  options.disable_function_signatures();
  cls.def(name, std::forward<Func>(f), method_text_signature(name, params).c_str(), extra...);
}

// A C++ function taking the instance as its first argument, as a method for
// the namespace of a class made with type() (thread_class.h, plain_class.h):
// it binds like a def in a class body (obj.method is a bound method). pybind11
// treats a function named "__init__" as a constructor of its own classes, so
// an initialiser goes by "init" inside and is stored under "__init__" by the
// caller.
template <typename Func, typename... Extra>
pybind11::object make_method(const char* name, const char* params, Func&& f, const Extra&... extra) {
  install_daemon_exit_handler();
  if (std::string_view(name) == "__init__") name = "init";
  pybind11::options options;
  options.disable_function_signatures();
  pybind11::cpp_function function(std::forward<Func>(f), pybind11::name(name),
                                  method_text_signature(name, params).c_str(), extra...);
  return steal_or_throw(PyInstanceMethod_New(function.ptr()));
}

}  // namespace qv
