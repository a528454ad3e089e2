#include "common/python/module_constants.h"

#include "common/python/dict_access.h"
#include "common/python/new_reference.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

void ModuleAttrs::bind(py::handle module) {
  definition_ = PyModule_GetDef(module.ptr());
  if (!definition_) throw py::error_already_set();
  module_ = module.inc_ref().ptr();
}

py::object ModuleAttrs::module() const {
  // The interpreter keeps the module the latest import of a single-phase
  // module made, by its definition; there is none while the first import
  // runs, nor once the interpreter has finalized its modules.
  PyObject* latest = PyState_FindModule(definition_);
  if (latest && latest != module_) {
    PyObject* replaced = module_;
    module_ = Py_NewRef(latest);
    Py_DECREF(replaced);  // may free it and run any code: module_ is already set
  }
  return py::reinterpret_borrow<py::object>(module_);
}

// Each read holds the module: getattr may run code that imports it again.
py::object ModuleAttrs::get(const char* name) const {
  py::object module = this->module();
  return steal_or_throw(PyObject_GetAttr(module.ptr(), interned(name).ptr()));
}

py::object ModuleAttrs::get(const Key& name) const {
  // A plain module's type holds no attribute of these names, so getattr finds
  // the module's own; anything else, and a name not set, goes through getattr.
  py::object module = this->module();
  if (Py_IS_TYPE(module.ptr(), &PyModule_Type)) {
    PyObject* value = PyDict_GetItemWithError(PyModule_GetDict(module.ptr()), name.ptr());
    if (value) return py::reinterpret_borrow<py::object>(value);  // held before anything else runs
    if (PyErr_Occurred()) throw py::error_already_set();
  }
  return steal_or_throw(PyObject_GetAttr(module.ptr(), name.ptr()));
}

long long ModuleAttrs::integer(const char* name) const {
  py::object value = get(name);
  if (PyLong_CheckExact(value.ptr())) {
    const long long n = PyLong_AsLongLong(value.ptr());
    if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
    return n;
  }
  return py_int_value(value);
}

double ModuleAttrs::number(const char* name) const {
  return py_float_value(get(name));
}

std::string ModuleAttrs::text(const char* name) const {
  py::object value = get(name);
  if (!PyUnicode_Check(value.ptr()))
    throw py::type_error(std::string(name) + " must be a str, not " + Py_TYPE(value.ptr())->tp_name);
  return utf8(value);
}

}  // namespace qv
