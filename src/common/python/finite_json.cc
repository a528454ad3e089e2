#include "common/python/finite_json.h"

#include <pybind11/pybind11.h>

#include <cmath>

#include "common/python/calls.h"
#include "common/python/held_module.h"

namespace py = pybind11;

namespace qv {

namespace {

// json.loads' hook for the constants and for numbers with a fraction or an
// exponent: the float they name when it is finite, else None when `as_null`
// is True, else ValueError.
PyObject* finite_number(PyObject* as_null, PyObject* text) {
  PyObject* number = PyFloat_FromString(text);
  if (number == nullptr || std::isfinite(PyFloat_AS_DOUBLE(number))) return number;
  Py_DECREF(number);
  if (as_null == Py_True) Py_RETURN_NONE;
  return PyErr_Format(PyExc_ValueError, "not a finite number: %U", text);
}

PyMethodDef finite_number_def = {"finite_number", finite_number, METH_O, nullptr};

// The hook for `non_finite`: made once, under the GIL, and kept for the life
// of the process.
py::handle hook_for(NonFinite non_finite) {
  static PyObject* refusing = nullptr;
  static PyObject* nulling = nullptr;
  const bool as_null = non_finite == NonFinite::read_as_null;
  PyObject*& hook = as_null ? nulling : refusing;
  if (hook == nullptr) hook = PyCFunction_New(&finite_number_def, as_null ? Py_True : Py_False);
  if (hook == nullptr) throw py::error_already_set();
  return hook;
}

}  // namespace

py::object parse_finite_json(py::handle document, NonFinite non_finite) {
  static constinit HeldModule json("json");
  static constinit Key loads("loads");
  py::handle hook = hook_for(non_finite);
  return call_with_keywords(py::getattr(json.get(), loads), {{"parse_constant", hook}, {"parse_float", hook}},
                            document);
}

}  // namespace qv
