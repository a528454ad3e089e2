/*
 * Each helper goes through the CPython API and turns failure into a thrown pybind11 error: a null
 * result or a negative status means a Python exception is already set, which py::error_already_set
 * carries up. Conversions use PyNumber_Long and PyNumber_Float as int() and float() do, text
 * helpers call the str method by name, and unpack repeats the interpreter's unpacking errors.
 */
#include "common/py_values.h"

#include <utility>

namespace py = pybind11;

namespace qv {

// An exact int is tested without a call: a nonzero value, or an overflow (too large for long long,
// so not zero), means true. Anything else goes through PyObject_IsTrue, where a negative result
// means __bool__ or __len__ raised.
bool is_truthy_by_call(py::handle obj) {
  PyObject* o = obj.ptr();
  if (PyLong_CheckExact(o)) {
    int overflow = 0;
    return PyLong_AsLongLongAndOverflow(o, &overflow) != 0 || overflow != 0;
  }
  int r = PyObject_IsTrue(o);
  if (r < 0) throw py::error_already_set();
  return r == 1;
}

py::object either(py::object first, py::object second) { return is_truthy(first) ? first : second; }

py::object attr_or_none(py::handle obj, const char* name) {
  PyObject* value = PyObject_GetAttrString(obj.ptr(), name);
  if (value) return py::reinterpret_steal<py::object>(value);
  if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
  PyErr_Clear();
  return py::none();
}

bool py_compare(py::handle a, py::handle b, int op) {
  int r = PyObject_RichCompareBool(a.ptr(), b.ptr(), op);
  if (r < 0) throw py::error_already_set();
  return r == 1;
}

py::int_ py_int(py::handle obj) {
  PyObject* r = PyNumber_Long(obj.ptr());
  if (!r) throw py::error_already_set();
  return py::reinterpret_steal<py::int_>(r);
}

// Only an exact float is read directly; a float subclass or any other value goes through float().
double py_float_value(py::handle obj) {
  if (PyFloat_CheckExact(obj.ptr())) return PyFloat_AS_DOUBLE(obj.ptr());
  return py_float(obj).cast<double>();
}

py::float_ py_float(py::handle obj) {
  PyObject* r = PyNumber_Float(obj.ptr());
  if (!r) throw py::error_already_set();
  return py::reinterpret_steal<py::float_>(r);
}

long long py_int_value(py::handle obj) {
  py::int_ value = py_int(obj);
  // -1 is itself a valid result, so only -1 with a pending error means failure, e.g. OverflowError
  // for an int beyond long long.
  long long r = PyLong_AsLongLong(value.ptr());
  if (r == -1 && PyErr_Occurred()) throw py::error_already_set();
  return r;
}

namespace {

py::str call_str_method(py::handle text, const char* name) {
  // A str subclass passes, and the method is looked up on the object, so an override in the
  // subclass is the one called.
  if (!PyUnicode_Check(text.ptr())) throw py::type_error("expected str");
  PyObject* r = PyObject_CallMethod(text.ptr(), name, nullptr);
  if (!r) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(r);
}

}  // namespace

py::str str_lower(py::handle text) { return call_str_method(text, "lower"); }
py::str str_strip(py::handle text) { return call_str_method(text, "strip"); }
py::str str_title(py::handle text) { return call_str_method(text, "title"); }

std::string utf8(py::handle text) {
  Py_ssize_t size = 0;
  // The size is taken from the API rather than from a terminating NUL, so embedded NUL characters
  // are kept in the copy.
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!data) throw py::error_already_set();
  return std::string(data, static_cast<size_t>(size));
}

std::vector<py::object> unpack(py::handle value, std::size_t count) {
  PyObject* iterator = PyObject_GetIter(value.ptr());
  if (!iterator) {
    // Only a TypeError from a type with neither __iter__ nor sequence support gets the "cannot
    // unpack non-iterable" message; any other failure of iter() propagates as raised.
    if (PyErr_ExceptionMatches(PyExc_TypeError) && !Py_TYPE(value.ptr())->tp_iter && !PySequence_Check(value.ptr())) {
      PyErr_Clear();
      // The type's name cut at 200 bytes, as the interpreter's message cuts it.
      throw py::type_error("cannot unpack non-iterable " + std::string(Py_TYPE(value.ptr())->tp_name).substr(0, 200) +
                           " object");
    }
    throw py::error_already_set();
  }
  auto it = py::reinterpret_steal<py::object>(iterator);
  // A null object means the iterator is exhausted; an error raised by __next__ is thrown instead.
  auto next = [&]() -> py::object {
    PyObject* item = PyIter_Next(it.ptr());
    if (!item && PyErr_Occurred()) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(item);
  };
  std::vector<py::object> items;
  while (items.size() < count) {
    py::object item = next();
    if (!item)
      throw py::value_error("not enough values to unpack (expected " + std::to_string(count) + ", got " +
                            std::to_string(items.size()) + ")");
    items.push_back(std::move(item));
  }
  // Reads at most count + 1 items: with count 2 over [1, 2, 3], the third item raises "too many
  // values" and the rest is never drawn.
  if (next()) throw py::value_error("too many values to unpack (expected " + std::to_string(count) + ")");
  return items;
}

}  // namespace qv
