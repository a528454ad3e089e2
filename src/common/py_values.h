// Python's own semantics for values crossing from the interpreter, done by the
// CPython API so that the results are the interpreter's exactly.
#pragma once

#include <pybind11/pybind11.h>

namespace qv {

// bool(obj); an exception raised by __bool__/__len__ propagates. A null
// handle (a missing value) counts as false.
bool is_truthy(pybind11::handle obj);

// `first or second`, as Python reads it: first when truthy, else second.
pybind11::object either(pybind11::object first, pybind11::object second);

// getattr(obj, name, None): only AttributeError counts as absent; any other
// error of the lookup propagates.
pybind11::object attr_or_none(pybind11::handle obj, const char* name);

// int(obj) and float(obj): the same conversions and errors (TypeError,
// ValueError) as the built-ins.
pybind11::int_ py_int(pybind11::handle obj);
pybind11::float_ py_float(pybind11::handle obj);

// float(obj) as a C++ double; a float is read without a call.
double py_float_value(pybind11::handle obj);

// int(obj) as a C++ integer; OverflowError when it does not fit.
long long py_int_value(pybind11::handle obj);

// str.lower(), str.strip() and str.title() of a text.
pybind11::str str_lower(pybind11::handle text);
pybind11::str str_strip(pybind11::handle text);
pybind11::str str_title(pybind11::handle text);

// The UTF-8 bytes of a str (surrogates are refused with UnicodeEncodeError).
std::string utf8(pybind11::handle text);

}  // namespace qv
