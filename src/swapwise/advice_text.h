// The texts the sideboard view shows: a swap's one-line reason, the advice
// notes about the opponent, and the engine's fixed notes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "swapwise/matchup_score.h"

namespace qv::swapwise {

// The incoming card's first reason, else the outgoing card's, else a line
// for the opponent's label.
std::string reason_for_swap(const Evidence& out_why, const Evidence& in_why, std::string_view archetype);

// What the opponent showed, as the notes print it: each count present only
// when the profile holds a true value, and the first two bomb names.
struct ShownCards {
  std::optional<std::string> equipment;
  std::optional<std::string> artifacts;
  std::optional<std::string> enchantments;
  std::optional<std::string> fliers;
  std::vector<std::string> bombs;  // empty: no bomb part
};

std::vector<std::string> advice_notes(std::string_view archetype, const ShownCards& shown, bool no_swaps);

// The engine's own notes; numbers come in as the text they print as.
std::string too_few_plays_note(std::string_view min_opp_cards);
std::string unprofiled_note();
std::string identified_note(std::string_view opp_label);
std::string sample_size_note(std::string_view observed);
std::string weighted_note(std::string_view archetype_label);
std::string reconfiguration_note(std::string_view total, std::string_view max_swaps);

}  // namespace qv::swapwise
