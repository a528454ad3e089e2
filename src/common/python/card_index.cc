#include "common/python/card_index.h"

#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/new_reference.h"
#include "common/python/values.h"
#include "common/python/text.h"

namespace py = pybind11;

namespace qv {

namespace {

// The row and record keys and the lookups' names: every card of every call
// reads them.
constinit Key kCatId("cat_id"), kName("name"), kColors("colors"), kLookupLocal("lookup_local"),
    kLookupByName("lookup_by_name");

// `record.get(key) or row.get(key) or ""`, the row read only when needed.
py::object record_or_row(py::handle record, py::handle row, const Key& key) {
  py::object value = get_or_none(record, key);
  return is_truthy(value) ? value : either(get_or_none(row, key), empty_text());
}

// A lookup's answer, or an empty record when it is false.
py::object found_or_empty(py::object record) { return is_truthy(record) ? record : py::dict(); }

}  // namespace

template <typename Argument>
py::object CardIndex::call(const Key& name, py::object& kept, Argument argument) {
  if (binding_ == LookupBinding::kEachUse) {
    py::object value = argument();
    return call_one(attrs_.get(name), value);
  }
  if (!kept) kept = attrs_.get(name);
  return call_one(kept, argument());  // kept: held however the call rebinds the attribute
}

py::object CardIndex::record_for(py::handle row) {
  py::object cat_id = get_or_none(row, kCatId);
  if (is_truthy(cat_id)) {
    py::object record = call(kLookupLocal, lookup_local_, [&] { return py_int(cat_id); });
    if (is_truthy(record)) return record;
  }
  auto name = [&] { return either(get_or_none(row, kName), empty_text()); };
  return found_or_empty(call(kLookupByName, lookup_by_name_, name));
}

py::object CardIndex::record_by_name(py::handle name) {
  auto given = [&] { return py::reinterpret_borrow<py::object>(name); };
  return found_or_empty(call(kLookupByName, lookup_by_name_, given));
}

py::object card_name(py::handle record, py::handle row) { return record_or_row(record, row, kName); }

py::object card_colors(py::handle record, py::handle row) { return record_or_row(record, row, kColors); }

}  // namespace qv
