// Card views and thumbnails: how the pages see cards they know by catalogue
// id or by name. All card data comes from the card index (quillbook); the
// art is read from the files the index names and handed over as data URIs,
// never as paths, and kept in the bridge's thumbnail cache once found.
#include <pybind11/pybind11.h>

#include <string>

#include "api/bridge.h"
#include "api/card_art.h"
#include "api/data_uri.h"
#include "common/ascii_case.h"
#include "common/python/daemon_exit.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/fast_function.h"
#include "common/python/guarded_step.h"
#include "common/python/new_reference.h"
#include "common/python/os_files.h"
#include "common/python/values.h"
#include "common/python/text.h"

namespace py = pybind11;

namespace qv::api {

namespace {

// The keys and names these methods read and write, interned on first use.
constinit qv::Key kLookupLocal("lookup_local"), kLookupByName("lookup_by_name"), kNameIndex("_name_index"),
    kCatalogue("_quillbook"), kCatId("cat_id"), kName("name"), kCost("cost"), kColors("colors"), kIsLand("is_land"),
    kManaCost("mana_cost"), kImagePath("image_path"), kIndexCatId("_cat_id"), kThumbCache("_thumb_cache"),
    kThumbUris("get_card_thumb_uris"), kHashSign("#");

// The function behind Api.get_card_thumb_uris, held so that a call can tell
// the class's own method from one a subclass or a test put in its place.
PyObject* g_thumb_uris_function = nullptr;

bool is_list_or_tuple(py::handle value) { return PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()); }

py::object get_attr(py::handle object, py::handle name) {
  return qv::steal_or_throw(PyObject_GetAttr(object.ptr(), name.ptr()));
}


// dict[key] = value on a dict of our own.
void put(py::handle dict, py::handle key, py::handle value) {
  if (PyDict_SetItem(dict.ptr(), key.ptr(), value.ptr()) < 0) throw py::error_already_set();
}

// int(entry) into `id`; false for an entry that is no catalogue id (a wrong
// type, text that is not a number, an infinite float).
bool catalogue_id(py::handle entry, py::object& id) {
  try {
    id = qv::py_int(entry);
    return true;
  } catch (py::error_already_set& e) {
    if (e.matches(PyExc_TypeError) || e.matches(PyExc_ValueError) || e.matches(PyExc_OverflowError)) return false;
    throw;
  }
}

// The card index's record of a catalogue id; a false answer counts as an empty record.
py::object card_record(py::handle lookup_local, py::handle id) {
  py::object record = qv::call_one(lookup_local, id);
  return qv::is_truthy(record) ? record : py::dict();
}

// The art file named by a record's "image_path" as a data URI, or "" when
// there is no path, nothing readable at it, or a value that names no file.
py::str art_data_uri(py::handle record) {
  py::object path = qv::get_or_none(record, kImagePath);
  if (!qv::is_truthy(path)) return qv::empty_text();
  std::string file_name;
  if (!qv::run_quietly([&] { file_name = qv::path_bytes(path); })) return qv::empty_text();
  std::string bytes;
  if (!qv::without_gil([&] { return read_art_file(file_name, bytes); })) return qv::empty_text();
  // The text is made in the str that holds it; nothing else sees the str
  // before it is returned, so it is written without the GIL.
  const std::string_view mime = art_mime_type(file_name);
  py::str uri = qv::steal_or_throw<py::str>(PyUnicode_New(
      static_cast<Py_ssize_t>(data_uri_size(mime, bytes.size())), 127));
  char* text = reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(uri.ptr()));
  qv::without_gil([&] { write_data_uri(mime, bytes, text); });
  return uri;
}

// cache[id] when the cache holds the id, else a null object: one lookup in a
// plain dict, `id in cache` and then `cache[id]` in any other mapping.
py::object cached_uri(py::handle cache, py::handle id) {
  if (PyDict_CheckExact(cache.ptr())) return qv::dict_lookup(cache, id);
  const int held = PySequence_Contains(cache.ptr(), id.ptr());
  if (held < 0) throw py::error_already_set();
  if (!held) return py::object();
  return qv::steal_or_throw(PyObject_GetItem(cache.ptr(), id.ptr()));
}

// name.strip().lower(), the name index's key for a name; a name that is not a
// str is asked through its own methods.
py::object index_key(py::handle name) {
  return qv::lower_of(qv::strip_of(name));
}

py::object resolve_card(py::handle cat_id) {
  py::object lookup_local = get_attr(sibling("quillbook"), kLookupLocal);
  py::object id = qv::py_int(cat_id);
  py::object record = card_record(lookup_local, id);
  py::dict view;
  put(view, kCatId, id);
  py::object name = qv::get_or_none(record, kName);
  if (!qv::is_truthy(name)) {
    py::object given = qv::steal_or_throw(PyObject_Str(cat_id.ptr()));
    name = qv::steal_or_throw(PyUnicode_Concat(kHashSign.ptr(), given.ptr()));
  }
  put(view, kName, name);
  put(view, kCost, qv::get_or(record, kManaCost, qv::empty_text()));
  py::object colors = qv::get_or_none(record, kColors);
  put(view, kColors, qv::is_truthy(colors) ? qv::upper_of(colors) : py::object(qv::empty_text()));
  put(view, kIsLand, py::bool_(qv::is_truthy(qv::get_or_none(record, kIsLand))));
  return view;
}

// The thumbnails of a list or tuple of catalogue ids, through the bridge's cache.
py::dict thumbs_of_ids(py::handle self, py::handle cat_ids) {
  py::dict thumbs;
  py::object lookup_local = get_attr(sibling("quillbook"), kLookupLocal);
  py::object cache = get_attr(self, kThumbCache);
  for (py::handle entry : qv::list_snapshot(cat_ids)) {
    py::object id;
    if (!catalogue_id(entry, id)) continue;
    if (py::object known = cached_uri(cache, id)) {
      put(thumbs, id, known);
      continue;
    }
    py::str uri = art_data_uri(card_record(lookup_local, id));
    // Missing art is not remembered: it may reach the disk later.
    if (PyUnicode_GET_LENGTH(uri.ptr()) > 0 && PyObject_SetItem(cache.ptr(), id.ptr(), uri.ptr()) < 0)
      throw py::error_already_set();
    put(thumbs, id, uri);
  }
  return thumbs;
}

py::dict card_thumb_uris(py::object self, py::object cat_ids) {
  if (!is_list_or_tuple(cat_ids)) return py::dict();
  return thumbs_of_ids(self, cat_ids);
}

// self.get_card_thumb_uris(ids): the class's own method is run directly, one
// put in its place is called.
py::object own_thumb_uris(py::handle self, py::handle ids) {
  py::object method = get_attr(self, kThumbUris);
  if (PyMethod_Check(method.ptr()) && PyMethod_GET_FUNCTION(method.ptr()) == g_thumb_uris_function &&
      PyMethod_GET_SELF(method.ptr()) == self.ptr())
    return thumbs_of_ids(self, ids);
  return qv::call_one(method, ids);
}

py::dict card_thumbs_by_names(py::object self, py::object names) {
  py::dict thumbs;
  if (!is_list_or_tuple(names)) return thumbs;
  py::object quillbook = sibling("quillbook");
  // The index object taken now is the one the first lookup_by_name fills in place.
  py::object name_index = get_attr(quillbook, kNameIndex);
  py::object catalogue = get_attr(quillbook, kCatalogue);
  py::object lookup_by_name = get_attr(quillbook, kLookupByName);
  py::list entries = qv::list_snapshot(names);
  if (!qv::is_truthy(name_index) && qv::is_truthy(catalogue)) {
    for (py::handle entry : entries) {
      if (PyUnicode_Check(entry.ptr()) && PyUnicode_GetLength(entry.ptr()) > 0) {
        qv::call_one(lookup_by_name, entry);
        break;
      }
    }
  }
  py::dict ids;  // each name as given -> its catalogue id, in the order first seen
  for (py::handle entry : entries) {
    if (!PyUnicode_Check(entry.ptr()) || !qv::is_truthy(name_index)) continue;
    py::object found = qv::get_or_none(name_index, index_key(entry));
    if (!qv::is_truthy(found)) continue;
    py::object id = qv::get_or_none(found, kIndexCatId);
    if (!id.is_none()) put(ids, entry, id);
  }
  if (ids.empty()) return thumbs;
  auto pairs = qv::items_snapshot(ids);
  py::list wanted(pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) wanted[i] = pairs[i].second;
  py::object by_id = own_thumb_uris(self, wanted);
  for (const auto& [name, id] : pairs) {
    py::object uri = qv::get_or_none(by_id, id);
    if (qv::is_truthy(uri)) put(thumbs, name, uri);
  }
  return thumbs;
}

}  // namespace

void add_card_functions(py::module_& m) {
  // Called once per card of every past draft shown: straight from the interpreter.
  qv::add_one_parameter_function<&resolve_card>(
      m, "_resolve_card", "cat_id",
      "The card view of a catalogue id (a whole number or digits): cat_id, name, cost, colors, is_land.");
}

void add_card_methods(py::dict& ns) {
  add_method(ns, "get_card_thumb_uris", "cat_ids", &card_thumb_uris, py::arg("cat_ids"));
  g_thumb_uris_function = PyInstanceMethod_GET_FUNCTION(py::object(ns["get_card_thumb_uris"]).ptr());
  Py_INCREF(g_thumb_uris_function);  // held for good, so its address names no other object later
  add_method(ns, "get_card_thumbs_by_names", "names", &card_thumbs_by_names, py::arg("names"));
}

}  // namespace qv::api
