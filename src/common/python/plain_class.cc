/*
 * Builds classes by calling the builtin type with a name, bases and namespace. __module__ and
 * __qualname__ are first written into the caller's own dict, which is changed in place; the class
 * is then bound on the module.
 */
#include "common/python/plain_class.h"

namespace py = pybind11;

namespace qv {

py::object make_class(py::handle module, const char* name, py::tuple bases, py::dict namespace_) {
  namespace_["__module__"] = module.attr("__name__");
  namespace_["__qualname__"] = py::str(name);
  py::object type = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type));
  py::object cls = type(py::str(name), bases, namespace_);
  module.attr(name) = cls;
  return cls;
}

py::object make_plain_class(py::handle module, const char* name, py::dict namespace_) {
  return make_class(module, name, py::tuple(), namespace_);
}

}  // namespace qv
