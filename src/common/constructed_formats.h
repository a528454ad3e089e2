// The constructed formats the system knows, each name spelled once, as the
// backend, the deck classifier and the pages spell it; the lists of formats
// that the modules walk are made of these names.
#pragma once

#include <array>
#include <string_view>

namespace qv {

inline constexpr std::string_view kStandard = "Standard";
inline constexpr std::string_view kPioneer = "Pioneer";
inline constexpr std::string_view kModern = "Modern";
inline constexpr std::string_view kLegacy = "Legacy";
inline constexpr std::string_view kVintage = "Vintage";
inline constexpr std::string_view kPauper = "Pauper";
inline constexpr std::string_view kPremodern = "Premodern";

// The formats the backend keeps an archetype index for, in the order the
// sideboard suggestion tries them.
inline constexpr std::array kKnownFormats = {kStandard, kPioneer, kModern, kLegacy, kVintage, kPauper};

}  // namespace qv
