// The distinct names of the opponent's casts, held as the interpreter's own
// texts so that the thousands of card names of an archetype index are looked
// up without converting any of them: a small open hash table keyed by each
// text's cached hash, whose names are told apart by their characters. Binding
// side: needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace qv::fieldlens {

class ObservedNames {
 public:
  // Adds `name` (a str) unless a name of the same characters is held.
  void add(pybind11::handle name);

  // How many distinct names are held.
  size_t size() const { return names_.size(); }

  // Which held name (0 to size() - 1, in the order they were added) has the
  // characters of `name`, a str or a str subclass read as plain text (its own
  // __eq__ and __hash__ are not asked); nullopt when none has.
  std::optional<size_t> find(PyObject* name) const;

 private:
  struct Slot {
    PyObject* text = nullptr;  // held by names_; null: an empty slot
    Py_hash_t hash = 0;
    size_t name = 0;
  };

  size_t slot_of(PyObject* name, Py_hash_t hash) const;
  void grow();

  std::vector<pybind11::object> names_;
  std::vector<Slot> slots_;  // a power of two in size, at most half full
};

}  // namespace qv::fieldlens
