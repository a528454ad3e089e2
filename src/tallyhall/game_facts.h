// What the statistics read of one stored game: its date text, its three
// labels and its result. Labels are numbered by the caller, equal labels
// sharing one number, so that grouping compares numbers, not texts.
#pragma once

#include <cstdint>
#include <string_view>

namespace qv::tallyhall {

enum class Outcome : std::uint8_t { kOther, kWin, kLoss };

// Number of the label a game carries; the caller keeps the labels themselves.
using LabelId = int;

// The label of a value that can key no group (a list or a dictionary in a
// hand-edited file): a game that carries it joins no grouping by that label,
// and counts only where games are counted one by one.
inline constexpr LabelId kUngroupable = -1;

inline constexpr int kNoMatch = -1;

struct GameFacts {
  std::string_view date{};    // "" when the game has no date text
  LabelId your_archetype = 0;     // "Unknown" when missing or empty
  LabelId your_format = 0;        // "" when missing or empty
  LabelId opp_archetype = 0;      // "Unknown" when missing or empty
  Outcome result = Outcome::kOther;
  int match = kNoMatch;       // number of the game's match; kNoMatch without one
};

}  // namespace qv::tallyhall
