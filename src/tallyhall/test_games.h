// Game facts for the core's tests, built in one line each.
#pragma once

#include <string_view>

#include "tallyhall/game_facts.h"

namespace qv::tallyhall {

inline GameFacts make_game(std::string_view date, Outcome result, LabelId mine, LabelId theirs, LabelId format,
                           int match = kNoMatch) {
  GameFacts g;
  g.date = date;
  g.your_archetype = mine;
  g.your_format = format;
  g.opp_archetype = theirs;
  g.result = result;
  g.match = match;
  return g;
}

}  // namespace qv::tallyhall
