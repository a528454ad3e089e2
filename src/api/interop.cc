/*
 * Implements the shared helpers on the C API; each returns a strong reference or raises the
 * pending Python error as error_already_set.
 */
#include "api/interop.h"

namespace py = pybind11;

namespace qv::api {

py::object attr_or_none(py::handle obj, const char* name) {
  PyObject* value = PyObject_GetAttrString(obj.ptr(), name);
  // The new reference is stolen; any error but AttributeError is rethrown, and only that one is
  // cleared.
  if (value) return py::reinterpret_steal<py::object>(value);
  if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
  PyErr_Clear();
  return py::none();
}

py::object mapping_get(py::handle mapping, py::handle key) {
  if (PyDict_Check(mapping.ptr())) {
    // A null with no error set means the key is absent.
    PyObject* value = PyDict_GetItemWithError(mapping.ptr(), key.ptr());  // borrowed
    if (value) return py::reinterpret_borrow<py::object>(value);
    if (PyErr_Occurred()) throw py::error_already_set();
    return py::none();
  }
  return mapping.attr("get")(key);
}

py::object mapping_get(py::handle mapping, const char* key) { return mapping_get(mapping, py::str(key)); }

py::list list_copy(py::handle iterable) {
  PyObject* copy = PySequence_List(iterable.ptr());
  if (!copy) throw py::error_already_set();
  return py::reinterpret_steal<py::list>(copy);
}

py::object sibling_module(py::handle module, const char* name) {
  // rpartition gives the package, "a.b" from "a.b.c", and "" for a top-level module, which then
  // falls back to an absolute import.
  py::object package = module.attr("__name__").attr("rpartition")(".")[py::int_(0)];
  py::object import_module = py::module_::import("importlib").attr("import_module");
  if (PyObject_IsTrue(package.ptr()) == 1) return import_module(std::string(".") + name, package);
  return import_module(name);
}

}  // namespace qv::api
