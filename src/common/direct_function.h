// Module functions of one parameter that the interpreter calls straight
// through vectorcall, without pybind11's argument dispatch (a few hundred
// nanoseconds a call): for the functions called so often, with so little
// work each, that the dispatch would cost more than the work itself. They
// take the argument positionally or by its name, show their parameter to
// inspect, and raise what the body raises, translated as pybind11 does.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace qv {

// Adds `name(parameter)` to `module`, running `Body` on its one argument.
// `doc` follows the text signature in the docstring.
template <pybind11::object (*Body)(pybind11::handle)>
void add_direct_function(pybind11::module_& module, const char* name, const char* parameter, const char* doc);

namespace direct_function_detail {

// The TypeError of a call that does not pass exactly the one argument.
void refuse_arguments(const char* name, const char* parameter, Py_ssize_t positional, PyObject* keywords);

template <pybind11::object (*Body)(pybind11::handle)>
struct Function {
  static inline PyMethodDef method{};
  static inline PyObject* parameter = nullptr;  // the parameter's name, interned

  static PyObject* call(PyObject*, PyObject* const* args, Py_ssize_t positional, PyObject* keywords) noexcept {
    PyObject* argument = nullptr;
    if (!keywords || PyTuple_GET_SIZE(keywords) == 0) {
      if (positional == 1) argument = args[0];
    } else if (positional == 0 && PyTuple_GET_SIZE(keywords) == 1) {
      const int same = PyObject_RichCompareBool(PyTuple_GET_ITEM(keywords, 0), parameter, Py_EQ);
      if (same < 0) return nullptr;
      if (same) argument = args[0];
    }
    if (!argument) {
      refuse_arguments(method.ml_name, PyUnicode_AsUTF8(parameter), positional, keywords);
      return nullptr;
    }
    try {
      return Body(argument).release().ptr();
    } catch (...) {
      pybind11::detail::translate_exception(std::current_exception());
      return nullptr;
    }
  }
};

}  // namespace direct_function_detail

template <pybind11::object (*Body)(pybind11::handle)>
void add_direct_function(pybind11::module_& module, const char* name, const char* parameter, const char* doc) {
  using F = direct_function_detail::Function<Body>;
  // The docstring opens with the text signature that inspect reads; it must
  // live as long as the function.
  auto* signature_doc = new std::string(std::string(name) + "(" + parameter + ")\n--\n\n" + doc);
  F::parameter = PyUnicode_InternFromString(parameter);
  if (!F::parameter) throw pybind11::error_already_set();
  F::method = PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&F::call)),
                          METH_FASTCALL | METH_KEYWORDS, signature_doc->c_str()};
  pybind11::object module_name = module.attr("__name__");
  PyObject* function = PyCFunction_NewEx(&F::method, nullptr, module_name.ptr());
  if (!function) throw pybind11::error_already_set();
  module.attr(name) = pybind11::reinterpret_steal<pybind11::object>(function);
}

}  // namespace qv
