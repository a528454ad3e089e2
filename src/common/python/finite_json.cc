#include "common/python/finite_json.h"

#include <pybind11/pybind11.h>

#include <cmath>

namespace py = pybind11;

namespace qv {

namespace {

// json.loads' hook for the constants and for numbers with a fraction or an
// exponent: the float they name, or ValueError when it is not finite.
PyObject* finite_number(PyObject*, PyObject* text) {
  PyObject* number = PyFloat_FromString(text);
  if (number == nullptr || std::isfinite(PyFloat_AS_DOUBLE(number))) return number;
  Py_DECREF(number);
  return PyErr_Format(PyExc_ValueError, "not a finite number: %U", text);
}

PyMethodDef finite_number_def = {"finite_number", finite_number, METH_O, nullptr};

}  // namespace

py::object parse_finite_json(py::handle document) {
  static PyObject* hook = nullptr;  // made once, under the GIL, and kept for the life of the process
  if (hook == nullptr) hook = PyCFunction_New(&finite_number_def, nullptr);
  if (hook == nullptr) throw py::error_already_set();
  py::handle finite(hook);
  return py::module_::import("json").attr("loads")(document, py::arg("parse_constant") = finite,
                                                   py::arg("parse_float") = finite);
}

}  // namespace qv
