/*
 * Numbers live in a private dict mapping each value met to its number; number() asks find() first,
 * and only a miss adds an entry.
 */
#include "common/python/equality_numbering.h"

#include "common/python/dict_access.h"

namespace py = pybind11;

namespace qv {

std::size_t EqualityNumbering::number(py::handle value) {
  if (std::optional<std::size_t> known = find(value)) return *known;
  // The dict's size is the next free number: after 0 and 1 are given, a new value gets 2.
  const auto next = static_cast<std::size_t>(PyDict_GET_SIZE(numbers_.ptr()));
  if (PyDict_SetItem(numbers_.ptr(), value.ptr(), py::int_(next).ptr()) != 0) throw py::error_already_set();
  return next;
}

std::optional<std::size_t> EqualityNumbering::find(py::handle value) const {
  py::object found = dict_lookup(numbers_, value);
  if (!found) return std::nullopt;
  return found.cast<std::size_t>();
}

}  // namespace qv
