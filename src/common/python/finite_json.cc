#include "common/python/finite_json.h"

#include <pybind11/pybind11.h>

#include <cmath>
#include <string_view>

#include "common/json_text_scan.h"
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

// Whether json.loads may meet a float literal too large for a double in
// `document`, so that every float needs the hook. Text of one byte a
// character and bytes it reads as UTF-8 are looked at; wider text, other
// encodings and other types are taken to hold one.
bool needs_float_hook(py::handle document) {
  PyObject* o = document.ptr();
  if (PyUnicode_CheckExact(o) && PyUnicode_IS_COMPACT(o) && PyUnicode_KIND(o) == PyUnicode_1BYTE_KIND) {
    const std::string_view text(static_cast<const char*>(PyUnicode_DATA(o)),
                                static_cast<std::size_t>(PyUnicode_GET_LENGTH(o)));
    return may_hold_overflowing_float(text);
  }
  if (PyBytes_CheckExact(o)) {
    const std::string_view bytes(PyBytes_AS_STRING(o), static_cast<std::size_t>(PyBytes_GET_SIZE(o)));
    if (json_reads_as_utf8(bytes)) return may_hold_overflowing_float(bytes);
  }
  return true;
}

}  // namespace

py::object parse_finite_json(py::handle document, NonFinite non_finite) {
  static constinit HeldModule json("json");
  static constinit Key loads("loads");
  py::handle hook = hook_for(non_finite);
  py::object load = py::getattr(json.get(), loads);
  // json.loads calls parse_constant for NaN, Infinity and -Infinity alone,
  // but parse_float for every float: that hook is passed only where a float
  // may be too large.
  if (needs_float_hook(document))
    return call_with_keywords(load, {{"parse_constant", hook}, {"parse_float", hook}}, document);
  return call_with_keywords(load, {{"parse_constant", hook}}, document);
}

}  // namespace qv
