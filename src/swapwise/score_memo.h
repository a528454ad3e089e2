// The score memo of one sideboard answer: each distinct card (by resolved
// name) is scored once, with the first deck row that reaches it, and every
// row of that name shares the score. Main-deck rows are met before sideboard
// rows, so a card in both is scored as the main deck's row.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "swapwise/matchup_score.h"

namespace qv::swapwise {

// Not thread-safe; one per call.
class ScoreMemo {
 public:
  // The position in scores() of the score of `name`. `score_card()` gives a
  // MatchupScore and runs only for a name not met before. It is a callback,
  // not a value, because scoring reads the card's ratings and rules text
  // through the interpreter: a bad rating must fail when the card is first
  // scored, as it always has, and never for a card that is not scored. When
  // it throws, the memo is unchanged and the exception passes through.
  template <typename ScoreCard>
  size_t position_of(const std::string& name, ScoreCard&& score_card) {
    auto it = by_name_.find(name);
    if (it != by_name_.end()) return it->second;
    scores_.push_back(score_card());
    return by_name_.emplace(name, scores_.size() - 1).first->second;
  }

  const std::vector<MatchupScore>& scores() const { return scores_; }

 private:
  std::vector<MatchupScore> scores_;
  std::unordered_map<std::string, size_t> by_name_;
};

}  // namespace qv::swapwise
