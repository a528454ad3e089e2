/*
 * Copies a census into a fresh Python dict key by key, with the bombs as a new list of str. The
 * two averages become floats, or the int 0 when unset.
 */
#include "swapwise/census_py.h"

namespace py = pybind11;

namespace qv::swapwise {

namespace {

// For example, nullopt gives int 0, while 2.5 gives float 2.5.
py::object zero_or(const std::optional<double>& v) {
  return v ? py::object(py::float_(*v)) : py::object(py::int_(0));
}

}  // namespace

py::dict census_dict(const OpponentCensus& c) {
  py::list bombs;
  for (const std::string& b : c.bombs) bombs.append(py::str(b));
  py::dict d;
  d["cards_observed"] = c.cards_observed;
  d["unknown_skipped"] = c.unknown_skipped;
  d["creatures"] = c.creatures;
  d["fliers"] = c.fliers;
  d["artifacts"] = c.artifacts;
  d["equipment"] = c.equipment;
  d["enchantments"] = c.enchantments;
  d["removal_seen"] = c.removal_seen;
  d["bombs"] = bombs;
  d["avg_cmc"] = zero_or(c.avg_cmc);
  d["creature_ratio"] = zero_or(c.creature_ratio);
  d["top_colors"] = py::str(c.top_colors);
  return d;
}

}  // namespace qv::swapwise
