#include "fieldlens/observed_names.h"

#include <cstring>

namespace py = pybind11;

namespace qv::fieldlens {

namespace {

// The hash str gives the characters, cached in the object by the first ask.
Py_hash_t text_hash(PyObject* text) { return PyUnicode_Type.tp_hash(text); }

bool same_characters(PyObject* a, PyObject* b) {
  if (a == b) return true;
  const Py_ssize_t length = PyUnicode_GET_LENGTH(a);
  // Texts are stored in the narrowest kind their characters fit, so equal
  // texts are of one kind.
  if (length != PyUnicode_GET_LENGTH(b) || PyUnicode_KIND(a) != PyUnicode_KIND(b)) return false;
  return std::memcmp(PyUnicode_DATA(a), PyUnicode_DATA(b), static_cast<size_t>(length) * PyUnicode_KIND(a)) == 0;
}

}  // namespace

size_t ObservedNames::slot_of(PyObject* name, Py_hash_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>(hash) & mask;
  while (slots_[i].text && !(slots_[i].hash == hash && same_characters(slots_[i].text, name))) i = (i + 1) & mask;
  return i;
}

void ObservedNames::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
  for (const Slot& s : old) {
    if (s.text) slots_[slot_of(s.text, s.hash)] = s;
  }
}

void ObservedNames::add(py::handle name) {
  if ((names_.size() + 1) * 2 > slots_.size()) grow();
  const Py_hash_t hash = text_hash(name.ptr());
  Slot& slot = slots_[slot_of(name.ptr(), hash)];
  if (slot.text) return;
  slot = {name.ptr(), hash, names_.size()};
  names_.push_back(py::reinterpret_borrow<py::object>(name));
}

std::optional<size_t> ObservedNames::find(PyObject* name) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[slot_of(name, text_hash(name))];
  if (!slot.text) return std::nullopt;
  return slot.name;
}

}  // namespace qv::fieldlens
