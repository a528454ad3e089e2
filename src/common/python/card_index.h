// The card index's record of a deck row or an observed cast, found the one
// way every reader finds it: by the row's catalogue id through
// `lookup_local`, then by the row's name through `lookup_by_name`, and an
// empty record when neither knows the card; the row's own name and colours
// stand in for missing ones of the record. The lookups are module attributes
// of the calling module. Binding side: needs the GIL.
#pragma once

#include <pybind11/pybind11.h>

#include "common/python/module_constants.h"

namespace qv {

// When a module's lookups are read from its attributes "lookup_local" and
// "lookup_by_name", which the host and tests may replace.
enum class LookupBinding {
  kEachUse,   // at every lookup, once its argument is worked out
  kFirstUse,  // at the first lookup that needs it, before its argument is
              // worked out; kept by the CardIndex after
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

  // `lookup_by_name(name) or {}`: the record of a name alone.
  pybind11::object record_by_name(pybind11::handle name);

 private:
  // The lookup `name` called with what `argument()` gives.
  template <typename Argument>
  pybind11::object call(const Key& name, pybind11::object& kept, Argument argument);

  const ModuleAttrs& attrs_;
  LookupBinding binding_;
  pybind11::object lookup_local_, lookup_by_name_;  // kept under kFirstUse
};

// `record.get("name") or row.get("name") or ""`; the row is read only when the
// record has no true name.
pybind11::object card_name(pybind11::handle record, pybind11::handle row);

// `record.get("colors") or row.get("colors") or ""`, as given (readers
// upper-case it); the row is read only when the record has no true colours.
pybind11::object card_colors(pybind11::handle record, pybind11::handle row);

}  // namespace qv
