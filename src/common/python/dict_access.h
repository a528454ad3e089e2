// Reading dictionaries the way Python code reads them (d.get(k), d[k],
// for k, v in d.items()), with every value handed out as an owning reference:
// a lookup can run user code (__eq__/__hash__ of a key) that changes the very
// dictionary, so nothing read from it may be borrowed past the next call.
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// The interned str of `text`, made once per distinct text for the process
// (interned strings are immortal in practice). Key sets are structs of these,
// built once on first use:
//   struct CardKeys { py::str name = interned("name"), cmc = interned("cmc"); };
//   const CardKeys& card_keys() { static const auto* k = new CardKeys(); return *k; }
pybind11::str interned(std::string_view text);

// A key or attribute name of a fixed text whose interned str is made on its
// first use and then read without any lookup, for the paths that read the same
// keys thousands of times a call:
//   constinit qv::Key kName("name");   ...   qv::get_or_none(row, kName)
// Only touched with the GIL.
class Key {
 public:
  constexpr explicit Key(const char* text) : text_(text) {}
  // The interned str, borrowed: it lives as long as the process.
  PyObject* ptr() const { return str_ ? str_ : make(); }
  operator pybind11::handle() const { return ptr(); }
  const char* text() const { return text_; }

 private:
  PyObject* make() const;

  const char* text_;
  mutable PyObject* str_ = nullptr;
};

// `dict.get(key)` of a dict (subclasses read as plain dicts, as PyDict_* does):
// the value, or a null object when the key is missing. Exceptions from the
// key's __hash__/__eq__ propagate.
// Inline: the bindings read every field of every row through it.
inline pybind11::object dict_lookup(pybind11::handle dict, pybind11::handle key) {
  PyObject* value = PyDict_GetItemWithError(dict.ptr(), key.ptr());
  if (!value && PyErr_Occurred()) throw pybind11::error_already_set();
  return pybind11::reinterpret_borrow<pybind11::object>(value);  // null stays null
}

// `mapping.get(key, fallback)` through the mapping's own .get method.
pybind11::object get_by_method(pybind11::handle mapping, pybind11::handle key, pybind11::handle fallback);

// `mapping.get(key)`: None when missing. An exact dict is read directly;
// anything else (a dict subclass, a mapping) is asked through its own .get,
// so overridden lookups behave as Python would see them.
// Inline: the bindings read every field of every row through it.
inline pybind11::object get_or_none(pybind11::handle mapping, pybind11::handle key) {
  if (!PyDict_CheckExact(mapping.ptr())) return get_by_method(mapping, key, pybind11::handle());
  pybind11::object value = dict_lookup(mapping, key);
  return value ? value : pybind11::none();
}
pybind11::object get_or_none(pybind11::handle mapping, const char* key);

// `mapping.get(key, fallback)`: the fallback only when the key is missing (a
// stored None stays None). Read as get_or_none reads.
pybind11::object get_or(pybind11::handle mapping, pybind11::handle key, pybind11::handle fallback);
pybind11::object get_or(pybind11::handle mapping, const char* key, pybind11::handle fallback);

// `mapping[key]`: an exact dict is read directly (KeyError(key) when missing,
// as Python raises it); anything else through its own __getitem__.
pybind11::object need(pybind11::handle mapping, pybind11::handle key);
pybind11::object need(pybind11::handle mapping, const char* key);

// The (key, value) pairs of a mapping, in its order, each held strongly: what
// `list(mapping.items())` gives. Iterate this, not the mapping, whenever the
// loop body may run user code; an exact dict is copied without calling any.
std::vector<std::pair<pybind11::object, pybind11::object>> items_snapshot(pybind11::handle mapping);

// `list(value)`: a new list holding the items, which iterating it keeps alive
// however the original is changed meanwhile. TypeError when not iterable.
//
// Which loop to write while the body may run user code:
//  - `for (py::handle x : obj)` with obj a py::object runs Python's own
//    iteration (`for x in obj`): the iterator holds the container and the
//    current item, and a change meanwhile acts as it does in Python (a dict
//    raises RuntimeError). Safe; use it where Python code iterates live.
//  - a py::list, py::tuple or py::dict variable iterates by borrowed slots
//    sized at the start: only ever over a private snapshot (list_snapshot,
//    items_snapshot, items_or_none), never over a caller's container.
pybind11::list list_snapshot(pybind11::handle iterable);

// A list of `items`, made once all of them are. A list made at its full size
// and filled while Python code runs (lookups, .get of a mapping) holds empty
// slots meanwhile, which code that finds it (gc.get_objects()) must not see.
pybind11::list list_of(std::vector<pybind11::object>&& items);

// `list(value) if value else []`: the items of a value that may be missing
// (null handle), None or empty.
pybind11::list items_or_none(pybind11::handle value);

}  // namespace qv
