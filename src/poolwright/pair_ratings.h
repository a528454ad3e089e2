// Color-pair ratings: a pair's own games-in-hand win rate replaces the
// set-wide one when it rests on enough games. The tables live with the caller;
// the builder asks for them through PairRatingSource.
#pragma once

#include <cmath>
#include <string>

#include "poolwright/pool_card.h"

namespace qv::poolwright {

// Fewest games whose pair win rate is trusted.
inline constexpr double kTrustedGames = 50;

struct PairRating {
  bool has_wr = false;  // the pair's row gives a win rate (0 counts)
  double wr = 0.0;
  double n_games = 0.0;
};

// A win rate that is not a finite number (NaN, infinity) is no rating at all.
inline bool trusted(const PairRating& entry) {
  return entry.has_wr && std::isfinite(entry.wr) && entry.n_games >= kTrustedGames;
}

// The per-pair tables of one call. Not thread-safe; owned by the caller.
class PairRatingSource {
 public:
  virtual ~PairRatingSource() = default;
  // The id of the table filed under exactly `combo`, or -1 when there is none
  // or it is empty.
  virtual int table_for(const std::string& combo) = 0;
  // The table's entry for the card of `row`.
  virtual PairRating entry(int table, const Pool& pool, const PoolRow& row) = 0;
};

// A source without tables.
class NoPairRatings : public PairRatingSource {
 public:
  int table_for(const std::string&) override { return -1; }
  PairRating entry(int, const Pool&, const PoolRow&) override { return {}; }
};

// The rows re-rated with `table`, or the rows themselves when it is -1.
Rows rerated(const Pool& pool, const Rows& rows, int table, PairRatingSource& source);
void rerate(const Pool& pool, Rows& rows, int table, PairRatingSource& source);

}  // namespace qv::poolwright
