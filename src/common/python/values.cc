/*
 * Python value helpers over the C API, each turning a set Python error into py::error_already_set:
 * truthiness, attribute lookup, comparison, int and float conversion, str case and strip, and
 * fixed-count unpacking. The case and strip helpers work on the bytes of an exact, compact-ASCII
 * str and otherwise call the str method by name, so subclasses and non-ASCII text get Python's own
 * result; the *_of variants also accept non-str values by calling their same-named method.
 */
#include "common/python/values.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "common/ascii_case.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/new_reference.h"
#include "common/python/text.h"

namespace py = pybind11;

namespace qv {

bool is_truthy_by_call(py::handle obj) {
  PyObject* o = obj.ptr();
  if (PyLong_CheckExact(o)) {
    int overflow = 0;
    // An exact int is true when its value is nonzero or too big for long long (2**70 overflows and
    // is true), with no call through __bool__.
    return PyLong_AsLongLongAndOverflow(o, &overflow) != 0 || overflow != 0;
  }
  // PyObject_IsTrue gives -1 on error, 0 or 1 otherwise.
  int r = PyObject_IsTrue(o);
  if (r < 0) throw py::error_already_set();
  return r == 1;
}

// Like Python's `first or second`: first when it is truthy, else second.
py::object either(py::object first, py::object second) { return is_truthy(first) ? first : second; }

py::object attr_or_none(py::handle obj, const char* name) {
  PyObject* value = PyObject_GetAttrString(obj.ptr(), name);
  if (value) return py::reinterpret_steal<py::object>(value);
  // Only AttributeError becomes None; any other error raised by the lookup propagates.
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

double py_float_value(py::handle obj) {
  if (PyFloat_CheckExact(obj.ptr())) return PyFloat_AS_DOUBLE(obj.ptr());
  // A float subclass or any other value goes through float(), so __float__ or __index__ decide it.
  return py_float(obj).cast<double>();
}

py::float_ py_float(py::handle obj) {
  PyObject* r = PyNumber_Float(obj.ptr());
  if (!r) throw py::error_already_set();
  return py::reinterpret_steal<py::float_>(r);
}

long long py_int_value(py::handle obj) {
  py::int_ value = py_int(obj);
  long long r = PyLong_AsLongLong(value.ptr());
  // -1 is also a valid value, so the error check tells them apart; outside long long this raises
  // OverflowError.
  if (r == -1 && PyErr_Occurred()) throw py::error_already_set();
  return r;
}

namespace {

py::str call_str_method(py::handle text, const Key& name) {
  // TypeError before any call, so a non-str object's own method is never reached.
  if (!PyUnicode_Check(text.ptr())) throw py::type_error("expected str");
  return steal_or_throw<py::str>(PyObject_CallMethodNoArgs(text.ptr(), name.ptr()));
}

constinit Key kLower("lower"), kStrip("strip"), kTitle("title");

// The bytes of an exact str that holds only ASCII; a subclass keeps its own
// methods, so it is not read past them.
std::optional<std::string_view> plain_ascii(py::handle text) {
  PyObject* o = text.ptr();
  // The exact-type check keeps a subclass's overriding methods in force.
  if (!PyUnicode_CheckExact(o) || !PyUnicode_IS_COMPACT_ASCII(o)) return std::nullopt;
  return std::string_view(static_cast<const char*>(PyUnicode_DATA(o)), static_cast<size_t>(PyUnicode_GET_LENGTH(o)));
}

// What str.strip() takes for white space among the ASCII characters: \t to \r,
// the separators \x1c to \x1f and the blank.
bool is_ascii_space(char c) { return (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= ' '); }

}  // namespace

long long clamped_long_long(py::handle py_int) {
  int overflow = 0;
  long long value = PyLong_AsLongLongAndOverflow(py_int.ptr(), &overflow);
  // On overflow the result is -1 with no error set, so an error here means a non-int argument.
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  // Overflow clamps to the nearest end: 2**70 gives LLONG_MAX, -2**70 gives LLONG_MIN.
  if (overflow) return overflow > 0 ? LLONG_MAX : LLONG_MIN;
  return value;
}

py::str str_lower(py::handle text) {
  std::optional<std::string_view> ascii = plain_ascii(text);
  if (!ascii) return call_str_method(text, kLower);
  // Index of the first uppercase letter; equal to the size when there is none.
  const size_t first_upper =
      static_cast<size_t>(std::find_if(ascii->begin(), ascii->end(), [](char c) { return c >= 'A' && c <= 'Z'; }) -
                          ascii->begin());
  // Nothing to lower: the same object comes back under a new reference ("abc" stays itself).
  if (first_upper == ascii->size()) return py::reinterpret_borrow<py::str>(text);
  // A max character of 127 makes a compact ASCII str whose data can be written as plain bytes.
  PyObject* lowered = PyUnicode_New(static_cast<Py_ssize_t>(ascii->size()), 127);
  if (!lowered) throw py::error_already_set();
  char* out = static_cast<char*>(PyUnicode_DATA(lowered));
  // The prefix before the first uppercase is copied unchanged: for "abC" first_upper is 2, "ab" is
  // copied and only "C" is lowered.
  std::memcpy(out, ascii->data(), first_upper);
  for (size_t i = first_upper; i < ascii->size(); ++i) out[i] = ascii_lower((*ascii)[i]);
  return py::reinterpret_steal<py::str>(lowered);
}

py::str str_strip(py::handle text) {
  std::optional<std::string_view> ascii = plain_ascii(text);
  if (!ascii) return call_str_method(text, kStrip);
  // Trims from both ends; "  ab\n" gives begin 2 and end 4, hence "ab".
  size_t begin = 0, end = ascii->size();
  while (begin < end && is_ascii_space((*ascii)[begin])) ++begin;
  while (end > begin && is_ascii_space((*ascii)[end - 1])) --end;
  // Nothing trimmed, so the same object comes back rather than a copy.
  if (begin == 0 && end == ascii->size()) return py::reinterpret_borrow<py::str>(text);
  return steal_or_throw<py::str>(
      PyUnicode_Substring(text.ptr(), static_cast<Py_ssize_t>(begin), static_cast<Py_ssize_t>(end)));
}

py::str str_title(py::handle text) { return call_str_method(text, kTitle); }

// A str subclass also goes through str_strip, which then calls its own strip method since
// plain_ascii refuses it.
py::object strip_of(py::handle value) {
  return PyUnicode_Check(value.ptr()) ? py::object(str_strip(value)) : call_method(value, kStrip);
}

py::object lower_of(py::handle value) {
  return PyUnicode_Check(value.ptr()) ? py::object(str_lower(value)) : call_method(value, kLower);
}

py::object title_of(py::handle value) {
  return PyUnicode_Check(value.ptr()) ? py::object(str_title(value)) : call_method(value, kTitle);
}

py::object upper_of(py::handle value) {
  static constinit Key upper("upper");
  // A str subclass, non-ASCII text and any non-str value call their own upper(); the fast path
  // always builds a new str, even when nothing changes.
  std::optional<std::string_view> ascii = plain_ascii(value);
  if (!ascii) return call_method(value, upper);
  PyObject* uppered = PyUnicode_New(static_cast<Py_ssize_t>(ascii->size()), 127);
  if (!uppered) throw py::error_already_set();
  char* out = static_cast<char*>(PyUnicode_DATA(uppered));
  for (size_t i = 0; i < ascii->size(); ++i) out[i] = ascii_upper((*ascii)[i]);
  return py::reinterpret_steal<py::object>(uppered);
}

// Copies out of the buffer held by the str, so the result outlives it.
std::string utf8(py::handle text) { return std::string(utf8_view(text)); }

std::vector<py::object> unpack(py::handle value, std::size_t count) {
  PyObject* iterator = PyObject_GetIter(value.ptr());
  if (!iterator) {
    // Only a type with neither __iter__ nor the sequence protocol gets the interpreter's unpack
    // message; a TypeError raised from a real __iter__ propagates as it is.
    if (PyErr_ExceptionMatches(PyExc_TypeError) && !Py_TYPE(value.ptr())->tp_iter && !PySequence_Check(value.ptr())) {
      PyErr_Clear();
      // The type's name cut at 200 bytes, as the interpreter's message cuts it.
      throw py::type_error("cannot unpack non-iterable " + std::string(Py_TYPE(value.ptr())->tp_name).substr(0, 200) +
                           " object");
    }
    throw py::error_already_set();
  }
  auto it = py::reinterpret_steal<py::object>(iterator);
  auto next = [&]() -> py::object {
    // PyIter_Next returns null with no error at the end, so an empty object means exhausted.
    PyObject* item = PyIter_Next(it.ptr());
    if (!item && PyErr_Occurred()) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(item);
  };
  std::vector<py::object> items;
  // Takes exactly count items: count 2 over a one-item iterable raises "not enough values to
  // unpack (expected 2, got 1)".
  while (items.size() < count) {
    py::object item = next();
    if (!item)
      throw py::value_error("not enough values to unpack (expected " + std::to_string(count) + ", got " +
                            std::to_string(items.size()) + ")");
    items.push_back(std::move(item));
  }
  // One more next() checks for leftovers, consuming one extra item: count 2 over [1, 2, 3] raises
  // "too many values to unpack (expected 2)".
  if (next()) throw py::value_error("too many values to unpack (expected " + std::to_string(count) + ")");
  return items;
}

}  // namespace qv
