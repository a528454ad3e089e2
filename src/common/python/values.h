// Python's own semantics for values crossing from the interpreter, done by the
// CPython API so that the results are the interpreter's exactly.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qv {

// bool(obj) for the values is_truthy does not decide inline: ints and
// whatever asks its own __bool__/__len__.
bool is_truthy_by_call(pybind11::handle obj);

// bool(obj); an exception raised by __bool__/__len__ propagates. A null
// handle (a missing value) counts as false. Inline: bindings test thousands of
// values a call, nearly all of them None, bools, texts, floats, lists or dicts.
inline bool is_truthy(pybind11::handle obj) {
  PyObject* o = obj.ptr();
  // The common values are decided without a call; a missing value is false.
  if (!o || o == Py_None || o == Py_False) return false;
  if (o == Py_True) return true;
  if (PyUnicode_CheckExact(o)) return PyUnicode_GET_LENGTH(o) != 0;
  if (PyFloat_CheckExact(o)) return PyFloat_AS_DOUBLE(o) != 0.0;
  if (PyList_CheckExact(o)) return PyList_GET_SIZE(o) != 0;
  if (PyDict_CheckExact(o)) return PyDict_GET_SIZE(o) != 0;
  return is_truthy_by_call(obj);
}

// `first or second`, as Python reads it: first when truthy, else second.
pybind11::object either(pybind11::object first, pybind11::object second);

// getattr(obj, name, None): only AttributeError counts as absent; any other
// error of the lookup propagates.
pybind11::object attr_or_none(pybind11::handle obj, const char* name);

// `a <op> b` as Python compares them (op: Py_LT, Py_LE, Py_EQ, Py_NE, Py_GT,
// Py_GE), truth taken as `bool()` does; the comparison's errors propagate.
bool py_compare(pybind11::handle a, pybind11::handle b, int op);

// int(obj) and float(obj): the same conversions and errors (TypeError,
// ValueError) as the built-ins.
pybind11::int_ py_int(pybind11::handle obj);
pybind11::float_ py_float(pybind11::handle obj);

// float(obj) as a C++ double; a float is read without a call.
double py_float_value(pybind11::handle obj);

// int(obj) as a C++ integer; OverflowError when it does not fit.
long long py_int_value(pybind11::handle obj);

// A Python int as a C++ integer, held to LLONG_MIN..LLONG_MAX: for a value
// compared with a bound, where anything past the range is past the bound too.
long long clamped_long_long(pybind11::handle py_int);

// str.lower(), str.strip() and str.title() of a text (TypeError for any other
// value). ASCII text is lower-cased and stripped here, and comes back as the
// same object when nothing changes; other text, and a str subclass, through
// its own method.
pybind11::str str_lower(pybind11::handle text);
pybind11::str str_strip(pybind11::handle text);
pybind11::str str_title(pybind11::handle text);

// value.upper(): an exact ASCII str is upper-cased here, into a new str,
// without the interpreter's case tables; anything else, a str subclass
// included, through its own method.
pybind11::object upper_of(pybind11::handle value);

// value.strip(), value.lower() and value.title() of any value: a str as
// str_strip, str_lower and str_title do them, anything else through its own
// method.
pybind11::object strip_of(pybind11::handle value);
pybind11::object lower_of(pybind11::handle value);
pybind11::object title_of(pybind11::handle value);

// The UTF-8 bytes of a str (surrogates are refused with UnicodeEncodeError).
std::string utf8(pybind11::handle text);

// `a, b, ... = value` with `count` targets: the items, each held strongly.
// Fails as the interpreter (3.11 to 3.13) fails: TypeError "cannot unpack
// non-iterable X object", ValueError "not enough values to unpack (expected
// n, got k)" or "too many values to unpack (expected n)", and whatever the
// iteration itself raises. Reads at most count + 1 items, as the interpreter
// does, so an endless iterator is not drained.
std::vector<pybind11::object> unpack(pybind11::handle value, std::size_t count);

}  // namespace qv
