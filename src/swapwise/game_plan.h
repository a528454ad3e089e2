// The game plan: whether the player should be the beatdown, play defense, or
// expect a race at even speeds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "swapwise/card_roles.h"
#include "swapwise/census_view.h"

namespace qv::swapwise {

// A main-deck spell as the game plan counts it (lands are left out).
struct PlanSpell {
  long long cmc = 0;
  long long copies = 0;
  bool is_creature = false;
};

// Counts one main-deck row into the plan's spells: a row without copies and a
// land stay out. `card_of()` is asked only for a row with copies.
template <typename CardOf>
void count_plan_row(std::vector<PlanSpell>& spells, long long copies, CardOf&& card_of) {
  if (copies <= 0) return;
  const ResolvedCard& card = card_of();
  if (!card.is_land) spells.push_back({card.cmc, copies, card.is_creature});
}

struct GamePlan {
  std::string_view stance;  // "beatdown", "defense" or "parity"
  std::string_view line;
  std::string_view play_draw;
};

// Compares the deck's speed and creature share with the census's avg_cmc and
// creature_ratio (both optional there).
const GamePlan& choose_game_plan(const std::vector<PlanSpell>& spells, const CensusView& census);

}  // namespace qv::swapwise
