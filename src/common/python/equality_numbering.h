// Numbers for Python values in the order first met, equal values (by
// Python's == and hash) sharing one number, exactly as the keys of a
// dictionary group them: 1 and 1.0 are one value. Hashing and comparing may
// run Python code; their errors (TypeError for an unhashable value) propagate.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>

namespace qv {

class EqualityNumbering {
 public:
  // The number of `value`, given the next free one when it is new.
  std::size_t number(pybind11::handle value);

  // The number of `value` when it has one.
  std::optional<std::size_t> find(pybind11::handle value) const;

 private:
  pybind11::dict numbers_;
};

}  // namespace qv
