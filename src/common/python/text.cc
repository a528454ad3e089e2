/*
 * Converts text between C++ UTF-8 and Python str through the CPython unicode API. The views read
 * the UTF-8 buffer that CPython keeps inside the str, so they copy nothing but must not outlive
 * it. text_of tries the ASCII view first, then utf8 for any other str, then str() of the value.
 */
#include "common/python/text.h"

#include "common/python/new_reference.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

py::str to_text(std::string_view utf8, const char* errors) {
  return steal_or_throw<py::str>(PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), errors));
}

std::string_view utf8_view(py::handle text) {
  Py_ssize_t size = 0;
  // A null result comes with an error set: TypeError for a non-str, UnicodeEncodeError for lone
  // surrogates.
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!data) throw py::error_already_set();
  return {data, static_cast<std::size_t>(size)};
}

std::optional<std::string_view> utf8_or_nothing(py::handle text) {
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (data) return std::string_view(data, static_cast<std::size_t>(size));
  // Only the lone-surrogate case becomes nullopt; TypeError and memory errors still raise.
  if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw py::error_already_set();
  PyErr_Clear();
  return std::nullopt;
}

std::string utf8_surrogatepass(py::handle text) {
  py::bytes bytes = steal_or_throw<py::bytes>(PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogatepass"));
  return std::string(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

py::list text_list(const std::vector<std::string>& texts) {
  py::list out(texts.size());
  // PyList_SET_ITEM takes over the released reference, filling each slot of the presized list
  // exactly once.
  for (std::size_t i = 0; i < texts.size(); ++i)
    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), to_text(texts[i]).release().ptr());
  return out;
}

std::optional<std::string_view> ascii_view(py::handle value) {
  PyObject* o = value.ptr();
  // PyUnicode_Check admits subclasses; a compact ASCII str stores one byte per character, so its
  // data is the text itself.
  if (!PyUnicode_Check(o) || !PyUnicode_IS_COMPACT_ASCII(o)) return std::nullopt;
  return std::string_view(static_cast<const char*>(PyUnicode_DATA(o)), static_cast<std::size_t>(PyUnicode_GET_LENGTH(o)));
}

std::string text_of(py::handle value) {
  if (auto ascii = ascii_view(value)) return std::string(*ascii);
  if (PyUnicode_Check(value.ptr())) return utf8(value);
  return utf8(py::str(value));
}

}  // namespace qv
