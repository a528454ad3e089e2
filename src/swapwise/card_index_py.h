// The card index's record of a deck row or an observed cast, found the one
// way every reader finds it: by the row's catalogue id through
// `lookup_local`, then by the row's name through `lookup_by_name`, and an
// empty record when neither knows the card; the row's own name and colours
// stand in for missing ones of the record. Binding side: needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

#include "common/python/module_constants.h"

namespace qv {

// When a module's lookups are read from its attributes "lookup_local" and
// "lookup_by_name", which the host and tests may replace.
enum class LookupBinding {
  kEachUse,   // at every lookup
  kFirstUse,  // at the first lookup that needs it; kept by the CardIndex after
};

// The lookups of one module. Not thread-safe: one per call.
class CardIndex {
 public:
  CardIndex(const ModuleAttrs& attrs, LookupBinding binding) : attrs_(attrs), binding_(binding) {}

  // `lookup_local(int(cat_id))` when the row's cat_id is true; when that finds
  // nothing, or the row has no id, `lookup_by_name(row.get("name") or "")`;
  // an empty dict when neither finds the card. Errors of the lookups and of
  // int() pass through.
  pybind11::object record_for(pybind11::handle row);

 private:
  pybind11::object lookup(const char* name, pybind11::object& kept) const;

  const ModuleAttrs& attrs_;
  LookupBinding binding_;
  pybind11::object lookup_local_, lookup_by_name_;
};

// `record.get("name") or row.get("name") or ""`; both are read.
pybind11::object card_name(pybind11::handle record, pybind11::handle row);

// `record.get("colors") or row.get("colors") or ""`, as given (readers
// upper-case it); both are read.
pybind11::object card_colors(pybind11::handle record, pybind11::handle row);

}  // namespace qv
