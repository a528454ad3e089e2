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

// The lead among the classifications offered so far, one per format in the
// order asked. The scores stay the caller's: it compares them as they
// compare, and each comparison is asked for only when the choice needs it,
// so a score that does not compare fails where it always did.
class RecognitionLead {
 public:
  // Whether the classification just offered takes the lead. `reaches_floor()`
  // says whether its score is at least kRecognitionFloor; `beats_leader()`,
  // asked only when it does and another classification leads, whether its
  // score is greater than the leader's.
  template <typename ReachesFloor, typename BeatsLeader>
  bool offer(ReachesFloor&& reaches_floor, BeatsLeader&& beats_leader) {
    if (!reaches_floor()) return false;
    if (has_leader_ && !beats_leader()) return false;
    has_leader_ = true;
    return true;
  }

 private:
  bool has_leader_ = false;
};

}  // namespace qv::api
