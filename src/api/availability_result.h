// AvailabilityResult: the answer of a bridge method whose information may be
// unavailable. "available" always comes first; when true, the payload key
// follows, when false the reason code; a method may append keys of its own.
#pragma once

#include <pybind11/pybind11.h>

namespace qv::api {

// Reason codes the bridge itself gives; a collaborator's own reason passes
// through unchanged.
inline constexpr const char* kNoDeck = "no_deck";
inline constexpr const char* kUnknownArchetype = "unknown_archetype";

// {"available": True, payload_key: payload}.
pybind11::dict available(const char* payload_key, pybind11::object payload);

// {"available": False, "reason": reason}.
pybind11::dict unavailable(pybind11::object reason);
pybind11::dict unavailable(const char* reason);

}  // namespace qv::api
