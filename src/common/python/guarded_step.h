// Guarded steps: a step whose ordinary failure (what `except Exception`
// catches) is reported as one line, or dropped, so that the caller goes on.
// KeyboardInterrupt, SystemExit and other BaseExceptions are never caught.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <utility>

#include "common/python/print.h"

namespace qv {

// Whether a Python failure is one `except Exception` catches.
inline bool is_ordinary_error(const pybind11::error_already_set& e) { return e.matches(PyExc_Exception); }

// Runs `step`. An ordinary failure (a Python Exception, or a C++ exception
// such as a pybind11 cast error) prints `line_start` followed by the error's
// text as one flushed line and returns false; returns true when the step
// finished.
template <typename Step>
bool run_guarded(std::string_view line_start, Step&& step) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (pybind11::error_already_set& e) {
    if (!is_ordinary_error(e)) throw;
    print_line(std::string(line_start) + exception_text(e));
  } catch (const std::exception& e) {
    print_line(std::string(line_start) + e.what());
  }
  return false;
}

// Runs `step`; an ordinary failure is dropped without a word. Returns whether
// the step finished.
template <typename Step>
bool run_quietly(Step&& step) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (pybind11::error_already_set& e) {
    if (!is_ordinary_error(e)) throw;
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace qv
