// Methods the web view can see. pywebview exposes a bridge method only when
// inspect.ismethod() is true for it and reads its parameter names with
// inspect.getfullargspec(), so every such method carries a text signature
// ("name(self, a, b)\n--\n\n") as the start of its docstring, with
// pybind11's generated signature turned off so nothing comes before it.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <utility>

#include "common/python/daemon_exit.h"

namespace qv {

// "name(self, params)\n--\n\n" followed by `doc`; `params` is the parameter
// list as Python would show it, e.g. "a, b=None". `self` is written plainly,
// not as "$self": pybind11 functions carry a capsule as __self__, so inspect
// would take "$self" as already bound and drop it once too often.
inline std::string text_signature(const char* name, const char* params, const char* doc = "") {
  std::string sig = std::string(name) + "(self";
  if (params && *params) sig += std::string(", ") + params;
  sig += ")\n--\n\n";
  sig += doc;
  return sig;
}

// Defines `name` on `cls` with a readable signature. `extra` are pybind11
// attributes such as py::arg("a") = py::none(), in the order of `params`.
// The web view calls it on threads of its own, so it runs in a Python
// section (daemon_exit.h).
template <typename Class, typename Func, typename... Extra>
void def_bridge_method(Class& cls, const char* name, Func&& f, const char* params,
                       const Extra&... extra) {
  install_daemon_exit_handler();
  // The docstring must outlive the module: pybind11 keeps the pointer.
  auto* doc = new std::string(text_signature(name, params));
  pybind11::options options;  // restores the module's settings when it goes
  options.disable_function_signatures();
  cls.def(name, std::forward<Func>(f), doc->c_str(), extra..., pybind11::call_guard<PythonSection>());
}

}  // namespace qv
