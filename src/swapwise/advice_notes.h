// The notes of a sideboard answer: the lines about the opponent (its speed
// label and what it showed), and the engine's own lines around them (who the
// opponent was identified as, how thin the sample is, which ratings weighed
// the cards, and how many changes the full re-pick wanted beyond the limit).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::swapwise {

// What the opponent showed, as the notes print it: each count present only
// when the profile holds a true value, and the first two bomb names.
struct ShownCards {
  std::optional<std::string> equipment;
  std::optional<std::string> artifacts;
  std::optional<std::string> enchantments;
  std::optional<std::string> fliers;
  std::vector<std::string> bombs;  // empty: no bomb part
};

// The lines about the opponent: the line of its speed label ("aggro",
// "control", "midrange"; none for another label), the "They showed" line when
// anything was shown, and the no-swap line when no swap cleared the bar.
std::vector<std::string> advice_notes(std::string_view speed, const ShownCards& shown, bool no_swaps);

// Fewer observed cards than this make the profile only directional.
inline constexpr long long kConfidentSample = 9;

// What the full answer's notes are written from; numbers come in as the text
// they print as.
struct NoteFacts {
  std::string_view speed;  // the opponent's speed label
  ShownCards shown;
  long long swap_count = 0;
  std::string opp_label;  // the name the opponent was identified by; "" when none
  // The profile's observed-card count as text when it is below `floor`, else
  // nullopt. Asked only when no label was given, and read then: a profile
  // handed in may hold anything there, and reading it fails only where the
  // engine needs it (an error it raises passes through).
  std::function<std::optional<std::string>(long long floor)> sample_below;
  // The label of the player's color-pair rating table, when the table has a
  // label and cards; nullopt otherwise.
  std::optional<std::string> pair_table_label;
  long long outgoing_total = 0;  // every copy the full re-pick takes out
  double max_swaps = 0;          // the most swaps shown
  std::string max_swaps_text;
};

// The notes in their order: the identification line first when there is a
// label, then the opponent lines, then the sample-size line (only without a
// label), the weighting line, and the line saying the re-pick wanted more
// changes than `max_swaps`.
std::vector<std::string> sideboard_notes(const NoteFacts& facts);

std::string identified_note(std::string_view opp_label);
std::string sample_size_note(std::string_view observed);
std::string weighted_note(std::string_view pair_table_label);
std::string reconfiguration_note(std::string_view total, std::string_view max_swaps);

}  // namespace qv::swapwise
