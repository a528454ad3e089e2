/*
 * Builds the shared wrong-type TypeError and the type tests that feed it: each require_* picks the
 * exact or the subclass-accepting CPython check by the Subclasses flag and passes the outcome to
 * require_type.
 */
#include "common/python/argument_types.h"

namespace py = pybind11;

namespace qv {

void raise_wrong_type(std::string_view subject, std::string_view expected, py::handle got,
                      NameTheType name_the_type) {
  const std::string s(subject), e(expected);
  // Without the type name the message is put together in C++. With it, PyErr_Format sets the error
  // so that %.200s cuts the type name at 200 characters, and error_already_set carries that error
  // up.
  if (name_the_type == NameTheType::no) throw py::type_error(s + " must be " + e);
  PyErr_Format(PyExc_TypeError, "%s must be %s, not %.200s", s.c_str(), e.c_str(), Py_TYPE(got.ptr())->tp_name);
  throw py::error_already_set();
}

std::string argument_subject(std::string_view function, std::string_view param) {
  return std::string(function) + "() argument '" + std::string(param) + "'";
}

bool is_list(py::handle v, Subclasses s) {
  return s == Subclasses::accepted ? PyList_Check(v.ptr()) : PyList_CheckExact(v.ptr());
}
bool is_dict(py::handle v, Subclasses s) {
  return s == Subclasses::accepted ? PyDict_Check(v.ptr()) : PyDict_CheckExact(v.ptr());
}
bool is_str(py::handle v, Subclasses s) {
  return s == Subclasses::accepted ? PyUnicode_Check(v.ptr()) : PyUnicode_CheckExact(v.ptr());
}
bool is_int(py::handle v, Subclasses s) {
  return s == Subclasses::accepted ? PyLong_Check(v.ptr()) : PyLong_CheckExact(v.ptr());
}

void require_list(py::handle v, std::string_view subject, std::string_view expected, Subclasses s) {
  require_type(v, is_list(v, s), subject, expected);
}
void require_dict(py::handle v, std::string_view subject, std::string_view expected, Subclasses s) {
  require_type(v, is_dict(v, s), subject, expected);
}
void require_dict_or_none(py::handle v, std::string_view subject, std::string_view expected, Subclasses s) {
  // None passes whatever the flag is; only a value other than None is tested as a dict.
  require_type(v, v.is_none() || is_dict(v, s), subject, expected);
}
void require_str(py::handle v, std::string_view subject, std::string_view expected, Subclasses s) {
  require_type(v, is_str(v, s), subject, expected);
}
void require_int(py::handle v, std::string_view subject, std::string_view expected, Subclasses s) {
  require_type(v, is_int(v, s), subject, expected);
}

}  // namespace qv
