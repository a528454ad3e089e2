// The value of one card of the player's pool against the profiled opponent:
// a win-rate base adjusted by terms tied to the card's roles, the opponent's
// speed label and profile, the card's mana value and the player's game plan.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "swapwise/card_roles.h"
#include "swapwise/census_view.h"

namespace qv::swapwise {

using Evidence = std::vector<std::string>;

struct MatchupScore {
  double score = 0;
  Evidence evidence;  // reasons, in the order the terms were applied
};

struct ScoredCard {
  const ResolvedCard* card;
  RoleSet roles = 0;
  double base = 0.5;           // the card's win-rate base
  std::string_view speed;      // the opponent's speed label
  std::string_view stance;     // the player's game-plan stance, or ""
};

// Reads the census fields each term needs, when it gets that far; a missing
// field ends the call with the view's exception.
MatchupScore matchup_score(const ScoredCard& c, const CensusView& census);

}  // namespace qv::swapwise
