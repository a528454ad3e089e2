#include "common/python/sibling_import.h"

#include <deque>
#include <string>
#include <string_view>

#include "common/python/dict_access.h"
#include "common/python/new_reference.h"

namespace py = pybind11;

namespace qv {

namespace {

constinit Key kDunderName("__name__");

// The sibling's full name, "package.name", or "name" when the module named
// `own_name` sits in no package.
py::str sibling_module_name(py::handle own_name, const char* name) {
  const Py_ssize_t dot = PyUnicode_FindChar(own_name.ptr(), '.', 0, PyUnicode_GET_LENGTH(own_name.ptr()), -1);
  if (dot == -2) throw py::error_already_set();
  py::str bare(name);
  if (dot < 0) return bare;
  py::object package_dot = steal_or_throw(PyUnicode_Substring(own_name.ptr(), 0, dot + 1));
  return steal_or_throw<py::str>(PyUnicode_Concat(package_dot.ptr(), bare.ptr()));
}

// One sibling as seen from one module: its full name, made from the very
// __name__ object held here (so that its address names no other object
// later, and a module given a new name gets a new entry), and the module
// last found in sys.modules under it, complete.
struct KnownSibling {
  py::object own_name;
  std::string name;
  py::str full_name;
  py::object complete;
};

// The entry of (`own_name`, `name`), made on first use. The entries stay
// where they are as more are added (a lookup may run Python code that looks
// up other siblings meanwhile); past a bound that only ever-renamed modules
// reach, `spare` is filled in and handed back instead.
KnownSibling& known_sibling(py::handle own_name, const char* name, KnownSibling& spare) {
  static auto* known = new std::deque<KnownSibling>();  // only touched with the GIL
  const std::string_view wanted(name);
  for (KnownSibling& k : *known)
    if (k.own_name.ptr() == own_name.ptr() && k.name == wanted) return k;
  KnownSibling made{py::reinterpret_borrow<py::object>(own_name), name, sibling_module_name(own_name, name), {}};
  constexpr std::size_t kMostKnown = 256;
  if (known->size() >= kMostKnown) return spare = std::move(made);
  return known->emplace_back(std::move(made));
}

py::module_ import_through_importlib(py::handle module, const char* name) {
  py::object import_module = py::module_::import("importlib").attr("import_module");
  const std::string package = package_of(module);
  if (package.empty()) return import_module(name);
  return import_module(std::string(".") + name, package);
}

}  // namespace

std::string package_of(py::handle module) {
  std::string name = py::str(module.attr("__name__"));
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(0, dot);
}

py::module_ import_sibling(py::handle module, const char* name) {
  py::object own_name = steal_or_throw(PyObject_GetAttr(module.ptr(), kDunderName.ptr()));
  if (!PyUnicode_CheckExact(own_name.ptr())) return import_through_importlib(module, name);
  KnownSibling spare;
  KnownSibling& sibling = known_sibling(own_name, name, spare);
  // The module found complete last time, while sys.modules still holds it.
  PyObject* modules = PyImport_GetModuleDict();
  if (sibling.complete && PyDict_CheckExact(modules)) {
    PyObject* current = PyDict_GetItemWithError(modules, sibling.full_name.ptr());
    if (current == sibling.complete.ptr()) return sibling.complete;
    if (!current && PyErr_Occurred()) throw py::error_already_set();
  }
  // What import_module would hand back for a module in sys.modules; the lookup
  // also waits, as the import does, for one another thread is still initialising.
  py::object loaded = py::reinterpret_steal<py::object>(PyImport_GetModule(sibling.full_name.ptr()));
  if (!loaded && PyErr_Occurred()) throw py::error_already_set();
  if (loaded && !loaded.is_none()) {
    sibling.complete = loaded;
    return loaded;
  }
  // Not loaded yet, or blocked with None: the import system loads it, or
  // raises exactly what an import raises.
  return import_through_importlib(module, name);
}

}  // namespace qv
