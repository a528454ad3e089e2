// How the sideboard guide recognises the user's constructed deck: the deck
// classifier is asked once per format, in a fixed order, and a format's
// classification counts only from a floor score on. The best score wins; on
// equal scores the format asked first keeps the lead.
#pragma once

#include <array>
#include <string_view>

#include "common/constructed_formats.h"

namespace qv::api {

// The formats the classifier is asked about, in the order they are asked:
// every format with an archetype index, and Premodern, which has none.
inline constexpr std::array kGuideFormats = {kModern, kStandard, kPioneer, kLegacy, kPauper, kVintage, kPremodern};

// A classification counts only from this score on.
inline constexpr int kRecognitionFloor = 3;

}  // namespace qv::api
