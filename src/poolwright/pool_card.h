// A resolved draft pick as the deck builder works on it: the facts of the card
// (one per drafted copy) and the rows that refer to them. A row carries its own
// win rate because a colour pair's ratings may re-rate the same card.
#pragma once

#include <string>
#include <vector>

namespace poolwright {

struct CardFacts {
  long long cid = 0;
  std::string name;
  std::string name_lower;  // only read for lands, which sort by name
  std::string colors;      // colour letters, empty for a colourless card
  std::string mana_cost;   // empty when the card has no cost
  bool mana_cost_is_text = true;  // false: a cost that cannot be read for pips
  long long cmc = 0;       // whole-number mana value
  double wr = 0.0;         // set-wide games-in-hand win rate
  double iwd = 0.0;        // improvement when drawn
  double stars = 0.0;
  bool is_creature = false;
  bool is_land = false;
};

using Pool = std::vector<CardFacts>;

struct PoolRow {
  int card = 0;       // index into the pool
  double wr = 0.0;    // the win rate this row plays with
  int table = -1;     // the archetype table that re-rated it, -1 for the set-wide row
  int same_as = 0;    // rows with the same value here are equal rows
};

using Rows = std::vector<PoolRow>;

// The set-wide rows of a whole pool; copies of one card are equal rows.
Rows rows_of(const Pool& pool);

// True when every colour letter of `colors` is one of `combo`'s letters.
bool fits_combo(const std::string& colors, const std::string& combo);

// Thrown when a row holds a value that a step cannot read (a mana cost that
// is not text); the binding reports it as a type error.
struct BadCard {
  std::string message;
};

}  // namespace poolwright
