// A module's own attributes read at each use: tunable constants and names
// bound from sibling modules, which the host and tests may replace at any
// time, so a value is never cached in C++.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "common/python/dict_access.h"

namespace qv {

// The attributes of one extension module. Made once in PYBIND11_MODULE
// (`attrs.bind(m)`); the module lives as long as the process, so the handle is
// only borrowed. Attribute names are interned once per distinct text.
class ModuleAttrs {
 public:
  void bind(pybind11::handle module) { module_ = module; }

  // getattr(module, name): an owning reference; AttributeError when unset.
  // By a Key, a plain module's own attribute is read from its dictionary.
  pybind11::object get(const char* name) const;
  pybind11::object get(const Key& name) const;

  // int(getattr(module, name)) as a C++ integer: int() errors, OverflowError
  // when it does not fit a long long. A whole number is read without a call.
  long long integer(const char* name) const;

  // float(getattr(module, name)): float() errors; a float is read without a call.
  double number(const char* name) const;

  // getattr(module, name) as UTF-8: TypeError when it is not a str,
  // UnicodeEncodeError for lone surrogates.
  std::string text(const char* name) const;

  pybind11::handle module() const { return module_; }

 private:
  pybind11::handle module_;
};

}  // namespace qv
