// The standard modules an extension module's calls use are imported when the
// module itself is imported, as a Python module imports them at its top; its
// calls then find each of them in sys.modules. An import in a call would take
// the interpreter's import lock, and a daemon thread of the module's waiting
// for that lock while the interpreter finalizes crashes the process.
//
// Each module lists what it uses, the shared helpers' modules included:
// http.h's kHttpModules for a module that sends requests, json for
// finite_json.h, time for wall_clock.h, threading for thread_class.h, and
// importlib for import_sibling (sibling_import.h) in a call. Only modules
// every installation has belong here: the web view, which may be missing,
// and the host's own modules are imported where they are used.
#pragma once

#include <span>

namespace qv {

// Imports each module of `names` (full names: "urllib.error"). The first
// failing import's error propagates. Needs the GIL.
void import_standard_modules(std::span<const char* const> names);

}  // namespace qv
