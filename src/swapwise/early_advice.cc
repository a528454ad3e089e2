/*
 * Builds the text for the advisor's two early answers: the plays gate and the unprofiled note.
 */
#include "swapwise/early_advice.h"

namespace qv::swapwise {

std::optional<std::string> plays_gate(long long plays, double min_opp_cards, std::string_view min_text) {
  // The less-than test is negated, so a NaN minimum lets the advisor go on.
  if (!(static_cast<double>(plays) < min_opp_cards)) return std::nullopt;
  return "Need at least " + std::string(min_text) + " observed opponent plays to suggest swaps.";
}

std::string unprofiled_note() {
  return "Couldn't profile opponent — most observed plays were tokens or cards we don't recognize. No swap "
         "suggestion.";
}

}  // namespace qv::swapwise
