// Colour-pair ratings: a pair's own games-in-hand win rate replaces the
// set-wide one when it rests on enough games. The tables live with the caller;
// the builder asks for them through ArchetypeSource.
#pragma once

#include <string>

#include "poolwright/pool_card.h"

namespace poolwright {

// Fewest games whose pair win rate is trusted.
inline constexpr double kTrustedGames = 50;

struct ArchetypeEntry {
  bool has_wr = false;  // the pair's row gives a win rate (0 counts)
  double wr = 0.0;
  double n_games = 0.0;
};

inline bool trusted(const ArchetypeEntry& entry) {
  return entry.has_wr && entry.n_games >= kTrustedGames;
}

// The per-pair tables of one call. Not thread-safe; owned by the caller.
class ArchetypeSource {
 public:
  virtual ~ArchetypeSource() = default;
  // The id of the table filed under exactly `combo`, or -1 when there is none
  // or it is empty.
  virtual int table_for(const std::string& combo) = 0;
  // The table's entry for the card of `row`.
  virtual ArchetypeEntry entry(int table, const Pool& pool, const PoolRow& row) = 0;
};

// A source without tables.
class NoArchetypes : public ArchetypeSource {
 public:
  int table_for(const std::string&) override { return -1; }
  ArchetypeEntry entry(int, const Pool&, const PoolRow&) override { return {}; }
};

// The rows re-rated with `table`, or the rows themselves when it is -1.
Rows rerated(const Pool& pool, const Rows& rows, int table, ArchetypeSource& source);
void rerate(const Pool& pool, Rows& rows, int table, ArchetypeSource& source);

}  // namespace poolwright
