// The deck as the user sees it: picks counted by card name and listed
// creatures first by mana value, then other spells by stars, then lands; and
// the paste-ready text of a deck with its sideboard.
#pragma once

#include <string>
#include <vector>

#include "poolwright/pool_card.h"

namespace qv::poolwright {

struct DeckRow {
  PoolRow kept;  // the last pick of the name
  long long count = 0;
};

// One row per card name, in deck-list order.
std::vector<DeckRow> aggregate_by_name(const Pool& pool, const Rows& picks);

// The copies the rows count together.
long long copies_in(const std::vector<DeckRow>& rows);

struct TextLine {
  std::string sort_key;  // the card name in lower case
  std::string line;      // "<count> <name>"
};

// Main lines and sideboard lines by name, lands in the given order; the
// sideboard block only when it has lines. No line feed after the last line.
std::string deck_text(std::vector<TextLine> main, const std::vector<std::string>& land_lines,
                      std::vector<TextLine> side);

}  // namespace qv::poolwright
