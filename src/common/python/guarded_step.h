// Guarded steps: a step whose ordinary failure (what `except Exception`
// catches) is handed to a recovery, reported as one line, or dropped, so that
// the caller goes on. KeyboardInterrupt, SystemExit and other BaseExceptions
// are never caught.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <string_view>
#include <utility>

#include "common/python/print.h"
#include "common/python/text.h"

namespace qv {

// Whether a Python failure is one `except Exception` catches.
inline bool is_ordinary_error(const pybind11::error_already_set& e) { return e.matches(PyExc_Exception); }

// The ordinary failure a guarded step caught: a Python Exception or a C++
// exception (a pybind11 cast error, say). Lives while its recovery runs.
class StepFailure {
 public:
  explicit StepFailure(const pybind11::error_already_set& e) : python_(&e), failure_(e) {}
  explicit StepFailure(const std::exception& e) : failure_(e) {}

  // str(e) as print(e) shows it.
  pybind11::str text() const {
    return python_ ? exception_text(*python_) : to_text(failure_.what(), "replace");
  }

  // The Python exception; null for a C++ one.
  const pybind11::error_already_set* python_error() const { return python_; }

 private:
  const pybind11::error_already_set* python_ = nullptr;
  const std::exception& failure_;
};

// Runs `step`. An ordinary failure calls `recover(const StepFailure&)` and
// returns false; returns true when the step finished. What `recover` raises
// passes to the caller.
template <typename Step, typename Recover>
bool run_or_recover(Step&& step, Recover&& recover) {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (pybind11::error_already_set& e) {
    if (!is_ordinary_error(e)) throw;
    std::forward<Recover>(recover)(StepFailure(e));
  } catch (const std::exception& e) {
    std::forward<Recover>(recover)(StepFailure(e));
  }
  return false;
}

// Runs `step`; an ordinary failure prints `line_start` followed by the error's
// text as one flushed line. Returns whether the step finished.
template <typename Step>
bool run_guarded(std::string_view line_start, Step&& step) {
  return run_or_recover(std::forward<Step>(step), [line_start](const StepFailure& failure) {
    print_line(to_text(line_start) + failure.text());
  });
}

// Runs `step`; an ordinary failure is dropped without a word. Returns whether
// the step finished.
template <typename Step>
bool run_quietly(Step&& step) {
  return run_or_recover(std::forward<Step>(step), [](const StepFailure&) {});
}

}  // namespace qv
