// A resolved draft pick as the deck builder works on it: the facts of the card
// (one per drafted copy) and the rows that refer to them. A row carries its own
// win rate because a color pair's ratings may re-rate the same card.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::poolwright {

// The texts are views: whoever builds the pool keeps them alive.
struct CardFacts {
  long long cid = 0;
  std::string_view name;
  std::string_view name_lower;  // only read for lands, which sort by name
  std::string_view colors;      // color letters, empty for a colorless card
  std::string_view mana_cost;   // empty when the card has no cost
  bool mana_cost_is_text = true;  // false: a cost that cannot be read for pips
  long long cmc = 0;       // whole-number mana value
  double wr = 0.0;         // set-wide games-in-hand win rate
  double iwd = 0.0;        // improvement when drawn
  double stars = 0.0;
  bool is_creature = false;
  bool is_land = false;
  int cid_id = 0;   // dense numbers given by number_cards: equal ids, equal cids
  int name_id = 0;  // equal ids, equal names
};

using Pool = std::vector<CardFacts>;

struct PoolRow {
  int card = 0;       // index into the pool
  double wr = 0.0;    // the win rate this row plays with
  int table = -1;     // the color pair's ratings table that re-rated it, -1 for the set-wide row
  int same_as = 0;    // rows with the same value here are equal rows
};

using Rows = std::vector<PoolRow>;

// Numbers the pool's card ids and names densely, so that later steps compare
// and mark them by number. Every pool is numbered before use.
void number_cards(Pool& pool);

// Numbered ids and names are below the pool's size, so a list of the pool's
// size can be indexed by them.

// The set-wide rows of a whole pool; copies of one card are equal rows.
Rows rows_of(const Pool& pool);

// Marks of card ids, for "is a copy of this card chosen already".
class CidMarks {
 public:
  // Numbered ids are below the pool's size.
  explicit CidMarks(const Pool& pool) : CidMarks(pool, own_) {}
  // Marks kept in `storage`, so that repeated builds reuse its memory.
  CidMarks(const Pool& pool, std::vector<char>& storage) : pool_(pool), marks_(storage) {
    marks_.assign(pool.size(), 0);
  }
  CidMarks(const CidMarks&) = delete;
  CidMarks& operator=(const CidMarks&) = delete;

  void mark(const PoolRow& row) { marks_[pool_[row.card].cid_id] = 1; }
  void mark_all(const Rows& rows) {
    for (const PoolRow& r : rows) mark(r);
  }
  bool marked(const PoolRow& row) const { return marks_[pool_[row.card].cid_id] != 0; }

 private:
  const Pool& pool_;
  std::vector<char> own_;
  std::vector<char>& marks_;
};

// Thrown when a row holds a value that a step cannot read (a mana cost that
// is not text); the binding reports it as a type error.
struct BadCard {
  std::string message;
};

}  // namespace qv::poolwright
