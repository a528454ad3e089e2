#include "common/python/dict_access.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "common/python/new_reference.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

namespace {

// Looked up by the view itself, so that finding a text made before copies nothing.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

}  // namespace

py::str interned(std::string_view text) {
  // Only touched with the GIL. Callers pass the same literals again and again:
  // a text seen at the same address is found without hashing it, once its
  // bytes are confirmed (the address may since hold another text).
  static auto* made = new std::unordered_map<std::string, py::str, TextHash, std::equal_to<>>();
  struct Recent {
    const char* data = nullptr;
    const std::string* text = nullptr;
    PyObject* str = nullptr;
  };
  static Recent recent[64];
  Recent& slot = recent[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3) % 64];
  if (slot.data == text.data() && *slot.text == text) return py::reinterpret_borrow<py::str>(slot.str);
  auto it = made->find(text);
  if (it == made->end()) {
    PyObject* s = PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
    if (!s) throw py::error_already_set();
    PyUnicode_InternInPlace(&s);
    it = made->emplace(std::string(text), py::reinterpret_steal<py::str>(s)).first;
  }
  slot = {text.data(), &it->first, it->second.ptr()};
  return it->second;
}

PyObject* Key::make() const {
  str_ = interned(text_).ptr();  // kept alive by interned()'s table
  return str_;
}

py::object get_by_method(py::handle mapping, py::handle key, py::handle fallback) {
  static constinit Key get_name("get");
  if (!fallback) return steal_or_throw(PyObject_CallMethodOneArg(mapping.ptr(), get_name.ptr(), key.ptr()));
  PyObject* args[] = {mapping.ptr(), key.ptr(), fallback.ptr()};
  return steal_or_throw(PyObject_VectorcallMethod(get_name.ptr(), args, 3, nullptr));
}

py::object get_or_none(py::handle mapping, const char* key) { return get_or_none(mapping, interned(key)); }

py::object get_or(py::handle mapping, py::handle key, py::handle fallback) {
  if (PyDict_CheckExact(mapping.ptr())) {
    py::object value = dict_lookup(mapping, key);
    return value ? value : py::reinterpret_borrow<py::object>(fallback);
  }
  return get_by_method(mapping, key, fallback);
}

py::object get_or(py::handle mapping, const char* key, py::handle fallback) {
  return get_or(mapping, interned(key), fallback);
}

py::object need(py::handle mapping, py::handle key) {
  if (!PyDict_CheckExact(mapping.ptr())) return steal_or_throw(PyObject_GetItem(mapping.ptr(), key.ptr()));
  py::object value = dict_lookup(mapping, key);
  if (!value) {
    // Wrapped in a tuple, as dict[key] raises it: a tuple key is then one argument, not many.
    PyErr_SetObject(PyExc_KeyError, py::make_tuple(key).ptr());
    throw py::error_already_set();
  }
  return value;
}

py::object need(py::handle mapping, const char* key) { return need(mapping, interned(key)); }

std::vector<std::pair<py::object, py::object>> items_snapshot(py::handle mapping) {
  std::vector<std::pair<py::object, py::object>> items;
  if (PyDict_CheckExact(mapping.ptr())) {
    items.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(mapping.ptr())));
    Py_ssize_t pos = 0;
    PyObject *key, *value;
    // Nothing here runs Python code, so the dictionary cannot change under the walk.
    while (PyDict_Next(mapping.ptr(), &pos, &key, &value))
      items.emplace_back(py::reinterpret_borrow<py::object>(key), py::reinterpret_borrow<py::object>(value));
    return items;
  }
  for (py::handle pair : list_snapshot(mapping.attr("items")())) {
    py::tuple kv = steal_or_throw<py::tuple>(PySequence_Tuple(pair.ptr()));
    if (kv.size() != 2) throw py::value_error("items() must give (key, value) pairs");
    items.emplace_back(kv[0], kv[1]);
  }
  return items;
}

py::list list_snapshot(py::handle iterable) { return steal_or_throw<py::list>(PySequence_List(iterable.ptr())); }

py::list list_of(std::vector<py::object>&& items) {
  py::list list(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), items[i].release().ptr());
  return list;
}

py::list items_or_none(py::handle value) {
  if (!value || !is_truthy(value)) return py::list();
  return list_snapshot(value);
}

}  // namespace qv
