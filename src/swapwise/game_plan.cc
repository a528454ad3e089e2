/*
 * Chooses one of three fixed plans by comparing the deck's copy-weighted average mana value and
 * creature share with the profile's avg_cmc and creature_ratio. The returned reference points at a
 * static plan that outlives the call.
 */
#include "swapwise/game_plan.h"

#include <algorithm>

namespace qv::swapwise {

namespace {

const GamePlan kBeatdown{
    "beatdown",
    "You're the beatdown — their deck is slower and richer, so long games favor them. Deploy every turn and "
    "force blocks.",
    "On the play, lead threats on curve; on the draw, one extra cheap interaction spell earns its slot."};
const GamePlan kDefense{
    "defense",
    "You're the defense — don't race. Trade early, stabilize, and win on card quality once their hand "
    "empties.",
    "On the draw your removal gains value; on the play prioritize blockers on curve."};
const GamePlan kParity{"parity",
                       "Speeds are even — whoever curves out cleaner wins. Mulligan hands without a play by "
                       "turn 3.",
                       ""};

}  // namespace

const GamePlan& choose_game_plan(const std::vector<PlanSpell>& spells, const CensusView& census) {
  long long cmc_sum = 0;
  long long copies = 0;
  long long creatures = 0;
  long long noncreatures = 0;
  for (const PlanSpell& s : spells) {
    cmc_sum += s.cmc * s.copies;
    copies += s.copies;
    (s.is_creature ? creatures : noncreatures) += s.copies;
  }
  // Example: four 2-drops and two 4-drops give 16 / 6 ≈ 2.67. An empty list gives 0.
  const double my_avg = copies > 0 ? static_cast<double>(cmc_sum) / static_cast<double>(copies) : 0.0;
  const double my_ratio =
      static_cast<double>(creatures) / static_cast<double>(std::max(1LL, creatures + noncreatures));
  const std::optional<double> their_avg_found = census.find(CensusField::kAvgCmc);
  // An opponent without a known speed counts as exactly as fast as the player.
  const double their_avg = their_avg_found && *their_avg_found != 0 ? *their_avg_found : my_avg;
  const double their_ratio = census.find(CensusField::kCreatureRatio).value_or(0.5);

  // The margin is inclusive: 3.0 against 3.4 gives 3.35 ≤ 3.4 and so beatdown, while 3.34 stays
  // parity. When a beatdown and a defense condition both hold, beatdown wins because it is tested
  // first.
  if (my_avg + 0.35 <= their_avg || (their_ratio <= 0.4 && my_ratio >= 0.55)) return kBeatdown;
  if (their_avg + 0.35 <= my_avg || (their_ratio >= 0.6 && my_ratio <= 0.45)) return kDefense;
  return kParity;
}

}  // namespace qv::swapwise
