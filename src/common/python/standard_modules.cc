/*
 * Imports the listed modules in order, dropping each returned module; a failing import throws and
 * skips the rest.
 */
#include "common/python/standard_modules.h"

#include <pybind11/pybind11.h>

#include "common/python/new_reference.h"

namespace qv {

void import_standard_modules(std::span<const char* const> names) {
  for (const char* name : names) steal_or_throw(PyImport_ImportModule(name));
}

}  // namespace qv
