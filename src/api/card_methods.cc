// Card views and thumbnails: how the pages see cards they know by catalogue
// id or by name. All card data comes from the card index (quillbook); the
// art is read from the files the index names and handed over as data URIs,
// never as paths, and kept in the bridge's thumbnail cache once found.
#include <pybind11/pybind11.h>

#include <string>

#include "api/bridge.h"
#include "api/card_art.h"
#include "api/data_uri.h"
#include "common/daemon_exit.h"
#include "common/dict_access.h"
#include "common/guarded_step.h"
#include "common/py_values.h"

namespace py = pybind11;

namespace qv::api {

namespace {

bool is_list_or_tuple(py::handle value) { return PyList_Check(value.ptr()) || PyTuple_Check(value.ptr()); }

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
  py::object record = lookup_local(id);
  return qv::is_truthy(record) ? record : py::dict();
}

// The art file named by a record's "image_path" as a data URI, or "" when
// there is no path, nothing readable at it, or a value that names no file.
py::str art_data_uri(py::handle record) {
  py::object path = qv::get_or_none(record, "image_path");
  if (!qv::is_truthy(path)) return py::str("");
  std::string file_name;
  bool names_a_file = qv::run_quietly([&] {
    file_name = py::bytes(py::module_::import("os").attr("fsencode")(path));
  });
  if (!names_a_file) return py::str("");
  return py::str(qv::without_gil([&] { return file_data_uri(file_name, art_mime_type(file_name)); }));
}

py::dict resolve_card(py::object cat_id) {
  py::object lookup_local = sibling("quillbook").attr("lookup_local");
  py::object id = qv::py_int(cat_id);
  py::object record = card_record(lookup_local, id);
  py::dict view;
  view["cat_id"] = id;
  py::object name = qv::get_or_none(record, "name");
  view["name"] = qv::is_truthy(name) ? name : py::object(py::str("#") + py::str(cat_id));
  view["cost"] = qv::get_or(record, "mana_cost", py::str(""));
  py::object colors = qv::get_or_none(record, "colors");
  view["colors"] = qv::is_truthy(colors) ? colors.attr("upper")() : py::object(py::str(""));
  view["is_land"] = py::bool_(qv::is_truthy(qv::get_or_none(record, "is_land")));
  return view;
}

py::dict card_thumb_uris(py::object self, py::object cat_ids) {
  py::dict thumbs;
  if (!is_list_or_tuple(cat_ids)) return thumbs;
  py::object lookup_local = sibling("quillbook").attr("lookup_local");
  py::object cache = self.attr("_thumb_cache");
  for (py::handle entry : qv::list_snapshot(cat_ids)) {
    py::object id;
    if (!catalogue_id(entry, id)) continue;
    if (cache.contains(id)) {
      thumbs[id] = cache[id];
      continue;
    }
    py::str uri = art_data_uri(card_record(lookup_local, id));
    // Missing art is not remembered: it may reach the disk later.
    if (PyUnicode_GetLength(uri.ptr()) > 0) cache[id] = uri;
    thumbs[id] = uri;
  }
  return thumbs;
}

py::dict card_thumbs_by_names(py::object self, py::object names) {
  py::dict thumbs;
  if (!is_list_or_tuple(names)) return thumbs;
  py::object quillbook = sibling("quillbook");
  // The index object taken now is the one the first lookup_by_name fills in place.
  py::object name_index = quillbook.attr("_name_index");
  py::object catalogue = quillbook.attr("_quillbook");
  py::object lookup_by_name = quillbook.attr("lookup_by_name");
  py::list entries = qv::list_snapshot(names);
  if (!qv::is_truthy(name_index) && qv::is_truthy(catalogue)) {
    for (py::handle entry : entries) {
      if (PyUnicode_Check(entry.ptr()) && PyUnicode_GetLength(entry.ptr()) > 0) {
        lookup_by_name(entry);
        break;
      }
    }
  }
  py::dict ids;  // each name as given -> its catalogue id, in the order first seen
  for (py::handle entry : entries) {
    if (!PyUnicode_Check(entry.ptr()) || !qv::is_truthy(name_index)) continue;
    py::object found = qv::get_or_none(name_index, qv::str_lower(qv::str_strip(entry)));
    if (!qv::is_truthy(found)) continue;
    py::object id = qv::get_or_none(found, "_cat_id");
    if (!id.is_none()) ids[entry] = id;
  }
  if (ids.empty()) return thumbs;
  auto pairs = qv::items_snapshot(ids);
  py::list wanted;
  for (const auto& [name, id] : pairs) wanted.append(id);
  py::object by_id = self.attr("get_card_thumb_uris")(wanted);
  for (const auto& [name, id] : pairs) {
    py::object uri = qv::get_or_none(by_id, id);
    if (qv::is_truthy(uri)) thumbs[name] = uri;
  }
  return thumbs;
}

}  // namespace

void add_card_functions(py::module_& m) {
  add_function(m, "_resolve_card", "_resolve_card(cat_id)\n--\n\n"
               "The card view of a catalogue id (a whole number or digits): cat_id, name, cost, colors, is_land.",
               &resolve_card, py::arg("cat_id"));
}

void add_card_methods(py::dict& ns) {
  add_method(ns, "get_card_thumb_uris", "cat_ids", &card_thumb_uris, py::arg("cat_ids"));
  add_method(ns, "get_card_thumbs_by_names", "names", &card_thumbs_by_names, py::arg("names"));
}

}  // namespace qv::api
