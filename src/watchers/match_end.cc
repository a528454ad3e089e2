/*
 * Answers whether a lower-cased end result contains any terminal verb, by a plain substring search
 * for each verb in turn.
 */
#include "watchers/match_end.h"

#include <algorithm>

namespace qv::watchers {

bool names_terminal_verb(std::string_view lowered_result, const std::vector<std::string_view>& verbs) {
  return std::any_of(verbs.begin(), verbs.end(),
                     [&](std::string_view verb) { return lowered_result.find(verb) != std::string_view::npos; });
}

}  // namespace qv::watchers
