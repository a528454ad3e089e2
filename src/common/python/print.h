// Diagnostics: single lines written through the interpreter's sys.stdout and
// flushed at once, so they interleave correctly with the host's own prints.
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>

namespace qv {

// print(line, flush=True) through sys.stdout. Needs the GIL and no Python
// error pending (a caller mid-exception holds it in an error_already_set).
// Does nothing when sys.stdout is None (a windowed host has no console). A
// write or flush that fails as `except Exception` would catch (a closed or
// broken stdout) is swallowed, since a diagnostic must never break its caller;
// KeyboardInterrupt, SystemExit and the other exceptions that are not an
// Exception leave, as they leave print().
void print_line(std::string_view line);

// The same for a line held as a Python text, which may carry characters with
// no UTF-8 form (undecodable file names).
void print_line(pybind11::handle text);

// str(e) of the exception held by `err`, as `print(..., e)` would show it
// (characters with no UTF-8 form kept); a fixed text when str(e) fails as
// `except Exception` would catch, any other failure of it raised.
pybind11::str exception_text(const pybind11::error_already_set& err);

}  // namespace qv
