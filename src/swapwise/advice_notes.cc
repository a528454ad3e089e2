/*
 * Builds the note lines of a sideboard answer. advice_notes writes the opponent lines, and
 * sideboard_notes wraps them in the engine's identification, sample-size, weighting and limit
 * lines in a fixed order.
 */
#include "swapwise/advice_notes.h"

namespace qv::swapwise {

std::vector<std::string> advice_notes(std::string_view speed, const ShownCards& shown, bool no_swaps) {
  std::vector<std::string> notes;
  // Labels must match exactly, and any other label adds no speed line.
  if (speed == "aggro") {
    notes.push_back(
        "Opponent looks aggressive. Lean toward cheap interaction and early plays; cut top-end cards that "
        "come down too late.");
  } else if (speed == "control") {
    notes.push_back(
        "Opponent looks like control. Threats outvalue reactive cards that rot in hand; lean toward stable "
        "midrange.");
  } else if (speed == "midrange") {
    notes.push_back("Opponent looks balanced. Marginal swaps only — most of the main is probably right already.");
  }
  // The parts always come in this order, and each count prints as the text it was given.
  std::vector<std::string> parts;
  if (shown.equipment) parts.push_back(*shown.equipment + " equipment");
  if (shown.artifacts) parts.push_back(*shown.artifacts + " artifact(s)");
  if (shown.enchantments) parts.push_back(*shown.enchantments + " enchantment(s)");
  if (shown.fliers) parts.push_back(*shown.fliers + " flier(s)");
  if (!shown.bombs.empty()) {
    std::string bombs = "bomb: " + shown.bombs[0];
    // At most two bomb names are printed, and any further names are left out.
    if (shown.bombs.size() > 1) bombs += ", " + shown.bombs[1];
    parts.push_back(bombs);
  }
  if (!parts.empty()) {
    std::string line = "They showed ";
    // The separator goes between parts only, never before the first.
    for (size_t i = 0; i < parts.size(); ++i) line += (i ? " · " : "") + parts[i];
    notes.push_back(line + ".");
  }
  if (no_swaps) {
    notes.push_back(
        "No swap clears the bar — the closest calls are listed so you can judge the margins yourself.");
  }
  return notes;
}

std::string identified_note(std::string_view opp_label) {
  return "Opponent identified as " + std::string(opp_label) +
         " from the cards they've cast — the profile below is that archetype's typical list.";
}

std::string sample_size_note(std::string_view observed) {
  return "Profile built from only " + std::string(observed) +
         " observed cards — treat it as directional, not proven.";
}

std::string weighted_note(std::string_view pair_table_label) {
  return "Card values weighted by " + std::string(pair_table_label) + " archetype data for this set.";
}

std::string reconfiguration_note(std::string_view total, std::string_view max_swaps) {
  return "The full reconfiguration is " + std::string(total) + " changes — the " + std::string(max_swaps) +
         " biggest are shown.";
}

std::vector<std::string> sideboard_notes(const NoteFacts& facts) {
  // The no-swap line depends only on whether the swap count is zero.
  std::vector<std::string> notes = advice_notes(facts.speed, facts.shown, facts.swap_count == 0);
  if (!facts.opp_label.empty()) {
    // The label line goes in front of the speed line.
    notes.insert(notes.begin(), identified_note(facts.opp_label));
  } else if (std::optional<std::string> observed = facts.sample_below(kConfidentSample)) {
    notes.push_back(sample_size_note(*observed));
  }
  if (facts.pair_table_label) notes.push_back(weighted_note(*facts.pair_table_label));
  // The total is compared as a double because the limit may be a fraction: 3 > 2.5 adds the line,
  // while 5 against 5 adds none.
  if (static_cast<double>(facts.outgoing_total) > facts.max_swaps) {
    // The total prints from the integer, and the limit prints from its own text.
    notes.push_back(reconfiguration_note(std::to_string(facts.outgoing_total), facts.max_swaps_text));
  }
  return notes;
}

}  // namespace qv::swapwise
