/*
 * Binds vectorcall arguments to named parameters with the interpreter's TypeError wording, turns
 * the C++ exception being handled into a Python error through pybind11's translators, and
 * registers a raw vectorcall function on a module. bind_keyword_arguments fills the positional
 * slots first, then matches each keyword by name, then checks the required parameters.
 * add_fast_function allocates the method table and its signature text once and never frees them.
 */
#include "common/python/fast_function.h"

#include <string>
#include <vector>

namespace py = pybind11;

namespace qv {

namespace {

// 'a', 'a' and 'b', 'a', 'b', and 'c': the names as the interpreter lists them.
std::string listed(const std::vector<const char*>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Two names are joined by ' and '; three or more by ', ' with ', and ' before the last, so a,
    // b, c gives 'a', 'b', and 'c'.
    if (i > 0) out += names.size() > 2 ? (i + 1 == names.size() ? ", and " : ", ") : " and ";
    out += std::string("'") + names[i] + "'";
  }
  return out;
}

[[noreturn]] void raise_type_error(const std::string& message) { throw py::type_error(message); }

}  // namespace

void bind_keyword_arguments(const char* function, std::initializer_list<const char*> names, std::size_t required,
                            PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames, PyObject** bound) {
  const std::size_t count = names.size();
  const auto given = static_cast<std::size_t>(PyVectorcall_NARGS(nargsf));
  if (given > count) {
    // With names (a, b), required 1 and three given, this reads 'takes from 1 to 2 positional
    // arguments but 3 were given'.
    const std::string takes = required == count ? std::to_string(count)
                                                : "from " + std::to_string(required) + " to " + std::to_string(count);
    raise_type_error(std::string(function) + "() takes " + takes + " positional argument" + (count == 1 ? "" : "s") +
                     " but " + std::to_string(given) + (given == 1 ? " was" : " were") + " given");
  }
  // Slots past the positional ones start null, so a keyword can fill them and a second value for a
  // filled slot is caught below.
  for (std::size_t i = 0; i < count; ++i) bound[i] = i < given ? args[i] : nullptr;
  const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
    std::size_t i = 0;
    for (const char* name : names) {
      if (PyUnicode_CompareWithASCIIString(keyword, name) == 0) break;
      ++i;
    }
    if (i == count) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", function, keyword);
      throw py::error_already_set();
    }
    if (bound[i]) raise_type_error(std::string(function) + "() got multiple values for argument '" +
                                   names.begin()[i] + "'");
    // Keyword values follow the positional ones in args, in the order of kwnames.
    bound[i] = args[given + static_cast<std::size_t>(k)];
  }
  std::vector<const char*> missing;
  // Only the first `required` slots must be filled; a null slot after them means that parameter
  // keeps its default.
  for (std::size_t i = 0; i < required; ++i) {
    if (!bound[i]) missing.push_back(names.begin()[i]);
  }
  if (!missing.empty()) {
    raise_type_error(std::string(function) + "() missing " + std::to_string(missing.size()) +
                     " required positional argument" + (missing.size() == 1 ? "" : "s") + ": " + listed(missing));
  }
}

void set_python_error() {
  // Module-local translators are tried before the global ones; when none handles the exception, a
  // SystemError is set instead.
  if (py::detail::apply_exception_translators(py::detail::get_local_internals().registered_exception_translators))
    return;
  if (py::detail::apply_exception_translators(py::detail::get_internals().registered_exception_translators)) return;
  PyErr_SetString(PyExc_SystemError, "Exception escaped from default exception translator!");
}

void add_fast_function(py::module_& module, const char* name, const char* params, const char* doc, FastFunction f) {
  // The method table and its texts must live as long as the function.
  auto* signature_doc = new std::string(text_signature(name, params, doc));
  auto* method = new PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f)),
                                 METH_FASTCALL | METH_KEYWORDS, signature_doc->c_str()};
  py::object module_name = module.attr("__name__");
  PyObject* function = PyCFunction_NewEx(method, module.ptr(), module_name.ptr());
  if (!function) throw py::error_already_set();
  module.attr(name) = py::reinterpret_steal<py::object>(function);
}

}  // namespace qv
