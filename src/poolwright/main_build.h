// The main-deck build of one color choice: slots per mana value and card
// kind from the curve target, shortages borrowed within the mana value, then
// filled by win rate alone, then weak non-creatures swapped for creatures up
// to the creature floor; and the score that compares such builds.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "poolwright/deck_rules.h"
#include "poolwright/pool_card.h"

namespace qv::poolwright {

// What a note of a build says: a bucket short of cards, or a creature swapped
// in for a weak non-creature.
struct BuildNote {
  bool swap = false;
  long long bucket = 0;   // a short bucket
  long long missing = 0;
  PoolRow drop, add;      // a swap
};

struct Build {
  Rows picks;
  std::array<long long, 6> curve{};  // buckets 1 to 6
  long long creature_count = 0;
  std::vector<std::string> notes;    // the texts of `made`, once written
  std::vector<BuildNote> made;       // the notes in the order made
};

// Writes the texts of the build's notes.
void write_notes(const Pool& pool, Build& build);

// The slots per bucket that every build of one call shares, derived from the
// curve target by scale_curve.
struct Slots {
  std::array<long long, 6> creatures{};  // buckets 1 to 6
  std::array<long long, 6> spells{};
  std::vector<double> expected;          // per slot of the curve target, for the score

  explicit Slots(const DeckRules& rules);
};

// Working lists of a build, kept between the builds of one color choice so
// that trying every color allocates once. One scratch serves one pool.
struct BuildScratch {
  std::vector<int> card_shelf;  // per card of the pool: its bucket and kind
  std::vector<int> shelf_of;
  Rows shelved;
  Rows remaining;
  Rows spare;
  std::vector<char> chosen;
};

Build build_main_smart(const Pool& pool, const Rows& playable, const DeckRules& rules);
Build build_main_smart(const Pool& pool, const Rows& playable, const DeckRules& rules, const Slots& slots);
// The same build into `build`, whose lists are cleared first and reused. Its
// notes are left unwritten: the color choice writes those of the winner only.
void build_main_smart(const Pool& pool, const Rows& playable, const DeckRules& rules, const Slots& slots,
                      BuildScratch& scratch, Build& build);

// What the score reads of a build: the win rates of its picks, its count per
// slot of the curve target (in that order), and its creature count.
struct ScoredBuild {
  std::vector<double> wrs;
  std::vector<double> curve_counts;
  long long creature_count = 0;
};

// The build's win-rate sum times its curve, creature and pool-depth factors;
// -1 for a build without picks.
double score_build(const ScoredBuild& build, long long pool_size, const DeckRules& rules);

// The score of a build made by build_main_smart.
double score_build(const Build& build, long long pool_size, const DeckRules& rules, const Slots& slots);

}  // namespace qv::poolwright
