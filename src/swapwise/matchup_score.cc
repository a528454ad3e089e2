/*
 * Builds a card's matchup score from its base value by adding fixed adjustments. Each adjustment
 * is tied to the card's roles, the opponent's speed label, the profile's counts, the card's mana
 * value or the player's stance. Every helper mutates the same MatchupScore, and most terms push a
 * reason, so the evidence list follows the call order in matchup_score. Profile fields are read
 * only when a term reaches them, except creatures, artifacts and enchantments, which are read up
 * front for every card.
 */
#include "swapwise/matchup_score.h"

#include <algorithm>

namespace qv::swapwise {

namespace {

using F = CensusField;

// The removal terms: live when the opponent shows enough creatures.
void score_creature_removal(const ScoredCard& c, const CensusView& census, double creatures,
                            const std::string& creatures_text, bool solid, const std::string& observed_text,
                            MatchupScore& s) {
  // With two or fewer creatures, the card counts as dead (-0.10) once at least nine cards are
  // observed; before that it is only short of targets (-0.05).
  if (creatures <= 2) {
    if (solid) {
      s.score -= 0.10;
      s.evidence.push_back("dead card: only " + creatures_text + " creature(s) seen");
    } else {
      s.score -= 0.05;
      s.evidence.push_back("few targets so far (" + creatures_text + " creature(s) in " + observed_text +
                           " cards)");
    }
  } else if (c.speed == "aggro" || census.number(F::kCreatureRatio) >= 0.55) {
    s.score += 0.07;
    s.evidence.push_back("live removal: " + creatures_text + " creatures seen");
  }
  // This bonus does not depend on the branch above, so even a dead removal spell gains 0.03 when
  // the profile names a bomb.
  if (auto bomb = census.first_bomb()) {
    s.score += 0.03;
    s.evidence.push_back("answers " + *bomb);
  }
}

void score_artifact_removal(const CensusView& census, double targets, bool solid,
                            const std::string& observed_text, MatchupScore& s) {
  if (targets == 0) {
    if (solid) {
      s.score -= 0.10;
      s.evidence.push_back("dead card: no artifacts/enchantments seen");
    } else {
      s.score -= 0.05;
      s.evidence.push_back("no targets yet (" + observed_text + " cards seen)");
    }
    return;
  }
  // Example: two targets add 0.05 + 0.04 = 0.09. Three or more reach the 0.06 cap, for 0.11 in
  // all.
  s.score += 0.05 + std::min(0.02 * targets, 0.06);
  std::string parts;
  auto add_part = [&parts](const std::string& part) {
    if (!parts.empty()) parts += ", ";
    parts += part;
  };
  // Equipment is not part of targets, which sums only artifacts and enchantments, yet it is named
  // first when present.
  if (census.number(F::kEquipment) != 0) add_part(census.text(F::kEquipment) + " equipment");
  if (census.number(F::kEnchantments) != 0) add_part(census.text(F::kEnchantments) + " enchantment(s)");
  // Equipment is an artifact too: artifacts are only named on their own.
  if (parts.empty() && census.number(F::kArtifacts) != 0) add_part(census.text(F::kArtifacts) + " artifact(s)");
  s.evidence.push_back("targets seen: " + parts);
}

void score_curve(const ScoredCard& c, MatchupScore& s) {
  const long long cmc = c.card->cmc;
  if (c.speed == "aggro") {
    if (cmc <= 2) {
      s.score += 0.03;
    } else if (cmc >= 5) {
      // Each mana above five costs another 0.02, so a 7-drop loses 0.04 + 0.04 = 0.08.
      s.score -= 0.04 + 0.02 * static_cast<double>(cmc - 5);
      s.evidence.push_back(std::to_string(cmc) + "-drop comes down too late vs aggro");
    }
  } else if (c.speed == "control") {
    if (cmc >= 3 && cmc <= 5 && c.card->is_creature) {
      s.score += 0.05;
      s.evidence.push_back("resilient threat vs control");
    } else if (cmc <= 1 && c.card->is_creature && !has_role(c.roles, kEvasive)) {
      s.score -= 0.03;
    }
  } else if (cmc >= 6) {
    s.score -= 0.02;
  }
}

// Only the beatdown and defense stances adjust the score. An empty or parity stance adds nothing
// and pushes no evidence.
void score_game_plan(const ScoredCard& c, double creatures, MatchupScore& s) {
  if (c.stance == "beatdown") {
    // This penalty pushes no evidence and adds to whatever score_curve already took for the same
    // mana value.
    if (c.card->cmc >= 6) s.score -= 0.03;
    if (has_role(c.roles, kTrick)) {
      s.score += 0.03;
      s.evidence.push_back("tricks shine when you're attacking");
    }
  } else if (c.stance == "defense") {
    // Uses the same more-than-two-creatures line as score_creature_removal.
    if (has_role(c.roles, kRemovalCreature) && creatures > 2) s.score += 0.03;
    if (has_role(c.roles, kDraw)) s.score += 0.02;
  }
}

}  // namespace

MatchupScore matchup_score(const ScoredCard& c, const CensusView& census) {
  MatchupScore s;
  s.score = c.base;
  const double creatures = census.number(F::kCreatures);
  const double targets = census.number(F::kArtifacts) + census.number(F::kEnchantments);
  const std::optional<double> observed_found = census.find(F::kCardsObserved);
  const double observed = observed_found.value_or(0);
  // A missing cards_observed counts as 0 here, so the card is never solid in that case.
  const bool solid = observed >= 9;
  const std::string observed_text = observed_found ? census.text(F::kCardsObserved) : "0";
  const bool aggro = c.speed == "aggro";
  const bool control = c.speed == "control";

  if (has_role(c.roles, kRemovalCreature)) {
    score_creature_removal(c, census, creatures, census.text(F::kCreatures), solid, observed_text, s);
  }
  if (has_role(c.roles, kRemovalArtifact)) score_artifact_removal(census, targets, solid, observed_text, s);
  if (has_role(c.roles, kTrick) && control) {
    s.score -= 0.05;
    s.evidence.push_back("tricks rot vs a deck that rarely blocks");
  }
  if (has_role(c.roles, kCounter)) {
    if (control) {
      s.score += 0.04;
      s.evidence.push_back("counters their expensive spells");
    } else if (aggro) {
      s.score -= 0.04;
      s.evidence.push_back("too slow vs their curve-out");
    }
  }
  if (has_role(c.roles, kSweeper) && aggro) {
    s.score += 0.08;
    s.evidence.push_back("sweeper vs a wide board");
  }
  if (has_role(c.roles, kLifegain) && aggro) {
    s.score += 0.03;
    s.evidence.push_back("buys time vs aggro");
  }
  if (has_role(c.roles, kDraw) && control) {
    s.score += 0.05;
    s.evidence.push_back("card advantage wins the long game");
  }
  // Fliers are read first. cards_observed is then read through number(), so at this point a
  // missing field ends the call instead of falling back to 0.
  if (has_role(c.roles, kEvasive) && census.number(F::kFliers) == 0 &&
      census.number(F::kCardsObserved) >= 6) {
    s.score += 0.04;
    s.evidence.push_back("they showed no fliers");
  }
  if (has_role(c.roles, kBlocker) && aggro) {
    s.score += 0.04;
    s.evidence.push_back("cheap blocker vs aggro");
  }
  // Curve and stance terms run last, so their reasons follow every role reason.
  score_curve(c, s);
  score_game_plan(c, creatures, s);
  return s;
}

}  // namespace qv::swapwise
