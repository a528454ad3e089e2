#include "swapwise/card_index_py.h"

#include "common/python/dict_access.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv {

namespace {

// The row and record keys, interned once: every card of every call is read.
struct RecordKeys {
  py::str cat_id = interned("cat_id"), name = interned("name"), colors = interned("colors"), empty = interned("");
};

const RecordKeys& record_keys() {
  static const auto* keys = new RecordKeys();  // lives for the process, as the interned texts do
  return *keys;
}

// `record.get(key) or row.get(key) or ""`.
py::object record_or_row(py::handle record, py::handle row, const py::str& key) {
  return either(either(get_or_none(record, key), get_or_none(row, key)), record_keys().empty);
}

}  // namespace

py::object CardIndex::lookup(const char* name, py::object& kept) const {
  if (binding_ == LookupBinding::kEachUse) return attrs_.get(name);
  if (!kept) kept = attrs_.get(name);
  return kept;
}

py::object CardIndex::record_for(py::handle row) {
  const RecordKeys& keys = record_keys();
  py::object cat_id = get_or_none(row, keys.cat_id);
  py::object record = py::none();
  if (is_truthy(cat_id)) record = lookup("lookup_local", lookup_local_)(py_int(cat_id));
  if (is_truthy(record)) return record;
  record = lookup("lookup_by_name", lookup_by_name_)(either(get_or_none(row, keys.name), keys.empty));
  return is_truthy(record) ? record : py::dict();
}

py::object card_name(py::handle record, py::handle row) { return record_or_row(record, row, record_keys().name); }

py::object card_colors(py::handle record, py::handle row) {
  return record_or_row(record, row, record_keys().colors);
}

}  // namespace qv
