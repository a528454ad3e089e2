/*
 * Reads named attributes of one module as C++ values: get fetches the attribute by an interned
 * name, then integer applies int(), number applies float(), and text requires a str (a subclass
 * also passes) and gives its UTF-8 bytes.
 */
#include "common/module_constants.h"

#include "common/dict_access.h"
#include "common/new_reference.h"
#include "common/py_values.h"

namespace py = pybind11;

namespace qv {

py::object ModuleAttrs::get(const char* name) const {
  return steal_or_throw(PyObject_GetAttr(module_.ptr(), interned(name).ptr()));
}

long long ModuleAttrs::integer(const char* name) const {
  py::object value = get(name);
  // An exact int is read without calling int(); a value beyond long long raises OverflowError.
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
