// Small pieces of Python interop the bridge's method files share: reading
// attributes and mapping entries the way Python code would, importing a
// sibling module of the package, and the bridge's guards that turn an
// ordinary failure into one "[api] " line.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <utility>

#include "common/py_print.h"

namespace qv::api {

// getattr(obj, name, None): only AttributeError counts as absent.
pybind11::object attr_or_none(pybind11::handle obj, const char* name);

// mapping.get(key) (None when absent); a dict is read directly, with a
// strong reference to the value.
pybind11::object mapping_get(pybind11::handle mapping, pybind11::handle key);
pybind11::object mapping_get(pybind11::handle mapping, const char* key);

// list(iterable): a new list holding strong references, to walk while calls
// into Python may change the original.
pybind11::list list_copy(pybind11::handle iterable);

// The sibling module `name` of the package that holds `module`, imported
// now, so that a missing one is an ImportError of the caller's step.
pybind11::object sibling_module(pybind11::handle module, const char* name);

// Whether a Python failure is one a guard catches (an Exception, not a
// KeyboardInterrupt or SystemExit).
inline bool is_ordinary_error(const pybind11::error_already_set& e) { return e.matches(PyExc_Exception); }

// Runs `step`. An ordinary failure prints `line_start` followed by the error
// text as one flushed line and returns false; true when the step finished.
template <typename Step>
bool run_guarded(const std::string& line_start, Step&& step) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (pybind11::error_already_set& e) {
    if (!is_ordinary_error(e)) throw;
    qv::print_line(line_start + qv::exception_text(e));
  } catch (const std::exception& e) {
    qv::print_line(line_start + e.what());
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

}  // namespace qv::api
