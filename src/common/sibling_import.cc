/*
 * Imports a module that sits beside a given module, naming it relative to that module's package
 * the way importlib resolves a leading dot.
 */
#include "common/sibling_import.h"

namespace py = pybind11;

namespace qv {

std::string package_of(py::handle module) {
  std::string name = py::str(module.attr("__name__"));
  const std::size_t dot = name.rfind('.');
  // A name with no dot, such as "core", gives an empty package, and import_sibling then imports
  // the bare name; "pkg.core" gives "pkg".
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

py::module_ import_sibling(py::handle module, const char* name) {
  py::object import_module = py::module_::import("importlib").attr("import_module");
  const std::string package = package_of(module);
  if (package.empty()) return import_module(name);
  return import_module(std::string(".") + name, package);
}

}  // namespace qv
