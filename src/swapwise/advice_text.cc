/*
 * Writes the text of swap advice. It gives a reason for each swap, the opponent lines keyed by
 * archetype label, and fixed note texts, some with numbers passed in as text. Among those are the
 * notes for too few observed plays and for an opponent that could not be profiled.
 */
#include "swapwise/advice_text.h"

namespace qv::swapwise {

std::string reason_for_swap(const Evidence& out_why, const Evidence& in_why, std::string_view archetype) {
  // The first incoming reason wins. Without one, the first outgoing reason is used with an "out: "
  // prefix, and without either the archetype's line is used.
  if (!in_why.empty()) return in_why.front();
  if (!out_why.empty()) return "out: " + out_why.front();
  if (archetype == "aggro") return "faster vs their curve";
  if (archetype == "control") return "better in the long game";
  // Any label other than aggro or control falls through to this line.
  return "better matchup per WR data";
}

// Builds the same lines as the speed-keyed notes, with the archetype label choosing the first
// line.
std::vector<std::string> advice_notes(std::string_view archetype, const ShownCards& shown, bool no_swaps) {
  std::vector<std::string> notes;
  if (archetype == "aggro") {
    notes.push_back(
        "Opponent looks aggressive. Lean toward cheap interaction and early plays; cut top-end cards that "
        "come down too late.");
  } else if (archetype == "control") {
    notes.push_back(
        "Opponent looks like control. Threats outvalue reactive cards that rot in hand; lean toward stable "
        "midrange.");
  } else if (archetype == "midrange") {
    notes.push_back("Opponent looks balanced. Marginal swaps only — most of the main is probably right already.");
  }
  std::vector<std::string> parts;
  if (shown.equipment) parts.push_back(*shown.equipment + " equipment");
  if (shown.artifacts) parts.push_back(*shown.artifacts + " artifact(s)");
  if (shown.enchantments) parts.push_back(*shown.enchantments + " enchantment(s)");
  if (shown.fliers) parts.push_back(*shown.fliers + " flier(s)");
  if (!shown.bombs.empty()) {
    std::string bombs = "bomb: " + shown.bombs[0];
    // Only the first two bomb names are joined, and later ones are dropped.
    if (shown.bombs.size() > 1) bombs += ", " + shown.bombs[1];
    parts.push_back(bombs);
  }
  if (!parts.empty()) {
    std::string line = "They showed ";
    // " · " goes between parts, never before the first.
    for (size_t i = 0; i < parts.size(); ++i) line += (i ? " · " : "") + parts[i];
    notes.push_back(line + ".");
  }
  if (no_swaps) {
    notes.push_back(
        "No swap clears the bar — the closest calls are listed so you can judge the margins yourself.");
  }
  return notes;
}

std::string too_few_plays_note(std::string_view min_opp_cards) {
  // The minimum prints as the text it was given.
  return "Need at least " + std::string(min_opp_cards) + " observed opponent plays to suggest swaps.";
}

std::string unprofiled_note() {
  return "Couldn't profile opponent — most observed plays were tokens or cards we don't recognize. No swap "
         "suggestion.";
}

std::string identified_note(std::string_view opp_label) {
  return "Opponent identified as " + std::string(opp_label) +
         " from the cards they've cast — the profile below is that archetype's typical list.";
}

std::string sample_size_note(std::string_view observed) {
  return "Profile built from only " + std::string(observed) +
         " observed cards — treat it as directional, not proven.";
}

std::string weighted_note(std::string_view archetype_label) {
  return "Card values weighted by " + std::string(archetype_label) + " archetype data for this set.";
}

// Both numbers print as the text they were given.
std::string reconfiguration_note(std::string_view total, std::string_view max_swaps) {
  return "The full reconfiguration is " + std::string(total) + " changes — the " + std::string(max_swaps) +
         " biggest are shown.";
}

}  // namespace qv::swapwise
