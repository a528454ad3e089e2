// Calls into Python through vectorcall, without building argument tuples: the
// bindings make them for every row of every call. Each gives an owning object
// or throws the error the call raised.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/python/dict_access.h"
#include "common/python/new_reference.h"

namespace qv {

namespace detail {

// An argument as an owning object: Python objects (and Keys) as they are,
// C++ values through pybind11's casters.
template <typename T>
pybind11::object argument_object(const T& value) {
  if constexpr (std::is_convertible_v<const T&, pybind11::handle>) {
    return pybind11::reinterpret_borrow<pybind11::object>(pybind11::handle(value));
  } else if constexpr (std::is_array_v<T>) {
    return pybind11::cast(static_cast<const std::remove_extent_t<T>*>(value));  // a string literal
  } else {
    return pybind11::cast(value);
  }
}

// `first_slot` followed by the held arguments: slot 0 is the callee's to use
// (PY_VECTORCALL_ARGUMENTS_OFFSET) for a call, `self` for a method call.
template <std::size_t N>
std::array<PyObject*, N + 1> argument_vector(PyObject* first_slot,
                                             const std::array<pybind11::object, N>& held) {
  std::array<PyObject*, N + 1> vector{first_slot};
  for (std::size_t i = 0; i < N; ++i) vector[i + 1] = held[i].ptr();
  return vector;
}

}  // namespace detail

// callable(args...). The arguments are converted and held in this frame before
// the call, so nothing of ours is released below it.
template <typename... Args>
pybind11::object call(pybind11::handle callable, const Args&... args) {
  const std::array<pybind11::object, sizeof...(Args)> held{detail::argument_object(args)...};
  auto vector = detail::argument_vector(nullptr, held);
  return steal_or_throw(PyObject_Vectorcall(callable.ptr(), vector.data() + 1,
                                            sizeof...(Args) | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

// Keyword arguments of a call: names and values, in the order given.
using Keywords = std::initializer_list<std::pair<const char*, pybind11::handle>>;

// callable(args..., name=value, ...).
template <typename... Args>
pybind11::object call_with_keywords(pybind11::handle callable, Keywords keywords, const Args&... args) {
  const std::array<pybind11::object, sizeof...(Args)> held{detail::argument_object(args)...};
  std::vector<PyObject*> vector{nullptr};
  for (const pybind11::object& argument : held) vector.push_back(argument.ptr());
  pybind11::tuple names(keywords.size());
  std::size_t i = 0;
  for (const auto& [name, value] : keywords) {
    PyTuple_SET_ITEM(names.ptr(), i++, interned(name).release().ptr());
    vector.push_back(value.ptr());
  }
  return steal_or_throw(PyObject_Vectorcall(callable.ptr(), vector.data() + 1,
                                            sizeof...(Args) | PY_VECTORCALL_ARGUMENTS_OFFSET, names.ptr()));
}

// callable(argument): call() for one argument, without taking a reference to
// it, for the paths that call a lookup for every row.
inline pybind11::object call_one(pybind11::handle callable, pybind11::handle argument) {
  PyObject* vector[2] = {nullptr, argument.ptr()};
  return steal_or_throw(PyObject_Vectorcall(callable.ptr(), vector + 1, 1 | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr));
}

// value.<name>(args...), the method looked up as Python code looks it up.
template <typename... Args>
pybind11::object call_method(pybind11::handle value, pybind11::handle name, const Args&... args) {
  const std::array<pybind11::object, sizeof...(Args)> held{detail::argument_object(args)...};
  auto vector = detail::argument_vector(value.ptr(), held);
  return steal_or_throw(PyObject_VectorcallMethod(name.ptr(), vector.data(), sizeof...(Args) + 1, nullptr));
}

// The same with the method's name as text, interned once per distinct text.
template <typename... Args>
pybind11::object call_method(pybind11::handle value, const char* name, const Args&... args) {
  return call_method(value, interned(name), args...);
}

}  // namespace qv
