// Module functions that the interpreter calls through vectorcall, without
// pybind11's argument dispatch: for functions called thousands of times, whose
// own work is smaller than that dispatch. Arguments are bound to parameters as
// the interpreter binds them for a Python function (by position or keyword),
// with its TypeError messages; a C++ exception reaches Python as pybind11
// would translate it.
//
//   PyObject* area(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
//     return qv::call_from_python([&] {
//       PyObject* a[2];
//       qv::bind_arguments("area", {"width", "height"}, 1, args, nargsf, kwnames, a);
//       return compute_area(a[0], a[1] ? a[1] : default_height);
//     });
//   }
//   qv::add_fast_function(module, "area", "width, height=1", "The area.", area);
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <initializer_list>
#include <string>

#include "common/python/signed_function.h"

namespace qv {

// Binds the arguments of a vectorcall to `names` (the parameters in order; the
// first `required` of them have no default): `bound[i]` is parameter i's
// argument, borrowed, or null when left to its default. TypeError, worded as
// the interpreter words it, when the call does not fit the parameters.
void bind_keyword_arguments(const char* function, std::initializer_list<const char*> names, std::size_t required,
                            PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames, PyObject** bound);

// Inline: a call that gives every argument by position is bound here.
inline void bind_arguments(const char* function, std::initializer_list<const char*> names, std::size_t required,
                           PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames, PyObject** bound) {
  if (!kwnames && static_cast<std::size_t>(PyVectorcall_NARGS(nargsf)) == names.size()) {
    for (std::size_t i = 0; i < names.size(); ++i) bound[i] = args[i];
    return;
  }
  bind_keyword_arguments(function, names, required, args, nargsf, kwnames, bound);
}

// Sets the Python error for the C++ exception being handled, as pybind11 sets
// it for a function it dispatched. Only inside a catch block.
void set_python_error();

// `body()` (an owning pybind11 object) handed to the interpreter: a new
// reference, or null with the Python error set for whatever it threw.
template <typename Body>
PyObject* call_from_python(Body&& body) noexcept {
  try {
    return body().release().ptr();
  } catch (...) {
    set_python_error();
    return nullptr;
  }
}

using FastFunction = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

// Adds `name(params)` to `module`, run by `f`; `params` is the parameter list
// as Python shows it ("a, b=1") and `doc` follows the text signature that
// inspect reads. The module is the function's __self__, as for the functions
// of a module written in C.
void add_fast_function(pybind11::module_& module, const char* name, const char* params, const char* doc,
                       FastFunction f);

namespace fast_function_detail {

template <pybind11::object (*Body)(pybind11::handle)>
struct OneParameter {
  static inline const char* name = nullptr;
  static inline const char* parameter = nullptr;
  static PyObject* call(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) noexcept {
    return call_from_python([&] {
      PyObject* argument;
      bind_arguments(name, {parameter}, 1, args, nargsf, kwnames, &argument);
      return Body(argument);
    });
  }
};

}  // namespace fast_function_detail

// Adds `name(parameter)` to `module`: a fast function of one argument, given
// by position or by name, that runs `Body` on it. `doc` follows the text
// signature that inspect reads.
template <pybind11::object (*Body)(pybind11::handle)>
void add_one_parameter_function(pybind11::module_& module, const char* name, const char* parameter, const char* doc) {
  using Function = fast_function_detail::OneParameter<Body>;
  Function::name = name;
  Function::parameter = parameter;
  add_fast_function(module, name, parameter, doc, &Function::call);
}

}  // namespace qv
