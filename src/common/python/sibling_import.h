// Importing a sibling module of the package an extension module was loaded
// from (service.paths beside service.watchers), so the stand-ins and the
// host's own modules are found the same way. Every module reaches its
// siblings only through import_sibling, never under a written-out package
// name: the names it binds from a sibling become module attributes at import,
// and whatever it needs later it looks up here at each use.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace qv {

// The package of `module` (the part of its __name__ before the last dot), or
// "" when it was loaded on its own.
std::string package_of(pybind11::handle module);

// importlib.import_module("." + name, package) when `module` sits in a
// package, else import_module(name). ImportError and the sibling's own import
// errors propagate. A module already in sys.modules is read from there, with
// no call into importlib: callers may look a sibling up at every use. A
// module that calls it after its load imports importlib at its load
// (standard_modules.h).
pybind11::module_ import_sibling(pybind11::handle module, const char* name);

}  // namespace qv
