// A standard-library module (json, time, os.path) found at its first use and
// held for the process, so that a path run for every line or row reads it
// without a lookup in sys.modules; its attributes are still looked up at each
// use, so a replaced json.loads or time.time is seen. The extension module
// using it imports it at its load (standard_modules.h): the first use only
// finds it. Only for modules that nobody puts a substitute for into
// sys.modules. Only touched with the GIL.
//   constinit qv::HeldModule kJson("json");   ...   kJson.get().attr("loads")
#pragma once

#include <pybind11/pybind11.h>

#include "common/python/new_reference.h"

namespace qv {

class HeldModule {
 public:
  constexpr explicit HeldModule(const char* name) : name_(name) {}

  // The module, borrowed from the reference held here, which is never
  // released: a host that drops it from sys.modules leaves it alive. Import
  // errors propagate.
  pybind11::handle get() const {
    if (!module_) module_ = steal_or_throw(PyImport_ImportModule(name_)).release().ptr();
    return module_;
  }

 private:
  const char* name_;
  mutable PyObject* module_ = nullptr;
};

}  // namespace qv
