// A module's own attributes read at each use: tunable constants and names
// bound from sibling modules, which the host and tests may replace at any
// time, so a value is never cached in C++.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "common/python/dict_access.h"

namespace qv {

// The attributes of one extension module. Made once in PYBIND11_MODULE
// (`attrs.bind(m)`). A host may drop the module from sys.modules and import it
// again: the import makes a new module object, and the first one may be freed.
// Reads go to the module the latest import made, as a fresh Python module's
// globals govern its functions; a first module object the host kept still
// works through its functions, reading the latest module's attributes. Only
// touched with the GIL.
class ModuleAttrs {
 public:
  void bind(pybind11::handle module);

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

  // The module the latest import made: an owning reference, so that it
  // outlives a call that leads to another import.
  pybind11::object module() const;

 private:
  PyModuleDef* definition_ = nullptr;
  // The module last found current: owned, and never released by a destructor,
  // since threads may read it while the interpreter finalizes, when the import
  // system no longer names any module of this definition.
  mutable PyObject* module_ = nullptr;
};

}  // namespace qv
