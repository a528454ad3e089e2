// Diagnostics: single lines written through the interpreter's sys.stdout and
// flushed at once, so they interleave correctly with the host's own prints.
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>

namespace qv {

// print(line, flush=True) through sys.stdout. Needs the GIL. Does nothing when
// sys.stdout is None (a windowed host has no console); a failing write or
// flush is swallowed, since a diagnostic must never break its caller.
void print_line(std::string_view line);

// The same for a line held as a Python text, which may carry characters with
// no UTF-8 form (undecodable file names).
void print_line(pybind11::handle text);

// str(e) of the exception held by `err`, as `print(..., e)` would show it.
std::string exception_text(const pybind11::error_already_set& err);

// str(e) of the exception currently being handled in a C++ catch block:
// pybind11's error_already_set, a std::exception, or anything else.
std::string current_exception_text();

}  // namespace qv
