// An opponent profile (census) as the dictionary the sideboard engine and the
// pages read, for the modules that build one (the sideboard planner from
// observed casts, the archetype index from a deck list). Binding side.
#pragma once

#include <pybind11/pybind11.h>

#include "swapwise/opponent_census.h"

namespace qv::swapwise {

// The census's twelve keys in their order; avg_cmc and creature_ratio are the
// whole number 0 when nothing was counted.
pybind11::dict census_dict(const OpponentCensus& census);

}  // namespace qv::swapwise
