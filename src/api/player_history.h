// The opponent player history: the backend's record of an opponent's recent
// tournament events, asked for by the opponent's cleaned name and kept per
// bridge in `_player_history_cache` as {key: (fetch time, result)}. The
// player-history method fills the cache; the match list reads it.
#pragma once

#include <pybind11/pybind11.h>

namespace qv::api {

// The lookup key of an opponent's name: `name or ""`, stripped and
// lower-cased as Python does it, every character other than a-z, 0-9, "_"
// and "-" replaced by one "_". TypeError when a true name is not text.
pybind11::str player_history_key(pybind11::handle name);

// The entry of a history answer's "entries" with the greatest "event_date"
// text (a missing or empty date counts as ""); the first of equal dates wins.
// A null object when there are no entries. An entry that is not a mapping, or
// dates that cannot be compared, raise as Python would.
pybind11::object newest_history_entry(pybind11::handle entries);

}  // namespace qv::api
