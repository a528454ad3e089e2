/*
 * Builds an opponent profile from observed casts and labels the opponent's speed from a profile. A
 * cast whose card is unnamed is tallied as skipped. A land cast is ignored. Every other cast adds
 * to the creature, type, flier, removal, colour and mana-value tallies, and a cast rated at or
 * above the bar adds its card's name to the bombs. The averages are rounded half-to-even to two
 * places. speed_from_census reads a profile only through CensusView, so it works on any view and
 * not just an OpponentCensus.
 */
#include "swapwise/opponent_census.h"

#include <algorithm>

#include "common/half_even_rounding.h"
#include "common/colors.h"

namespace qv::swapwise {

namespace {

// A plain case-sensitive substring search, so type lines only match when they use the lowercase
// phrases checked below.
bool contains(std::string_view text, std::string_view phrase) {
  return text.find(phrase) != std::string_view::npos;
}

}  // namespace

// The same two tests census_opponent applies, in the same order, before it tallies a cast.
bool counts_in_census(const ResolvedCard& card) { return !is_unnamed(card.name) && !card.is_land; }

OpponentCensus census_opponent(const std::vector<ObservedCast>& casts, double bomb_gih_wr) {
  OpponentCensus c;
  long long noncreatures = 0;
  long long cmc_sum = 0;
  long long cmc_count = 0;
  ColorTally colors;
  for (const ObservedCast& cast : casts) {
    const ResolvedCard& card = *cast.card;
    // This test comes before the land test, so an unnamed land counts as skipped rather than being
    // silently ignored.
    if (is_unnamed(card.name)) {
      ++c.unknown_skipped;
      continue;
    }
    if (card.is_land) continue;
    cmc_sum += card.cmc;
    ++cmc_count;
    if (card.is_creature) {
      ++c.creatures;
    } else {
      ++noncreatures;
    }
    colors.add_colors(card.colors, kColorLetters, 1);
    // Read when cast.meta is null, so the type, flier and keyword checks below never dereference a
    // null pointer.
    static const CardMeta kNoMeta;
    const CardMeta& meta = cast.meta ? *cast.meta : kNoMeta;
    if (contains(meta.type_line, "artifact")) ++c.artifacts;
    if (contains(meta.type_line, "equipment")) ++c.equipment;
    if (contains(meta.type_line, "enchantment")) ++c.enchantments;
    // Only creatures count. Flying counts when it is a listed keyword or is on the first line of
    // the rules text, so flying granted on a later line is not counted.
    if (card.is_creature && (meta.has_keyword("flying") || contains(meta.first_line(), "flying"))) ++c.fliers;
    if (has_role(roles_for(cast.meta), kRemovalCreature)) ++c.removal_seen;
    // Names are kept distinct, in order of first qualifying cast. The cap of four is applied after
    // the loop.
    if (cast.gih_wr && *cast.gih_wr >= bomb_gih_wr &&
        std::find(c.bombs.begin(), c.bombs.end(), card.name) == c.bombs.end()) {
      c.bombs.push_back(card.name);
    }
  }
  // Only named non-land casts reach these two tallies, so lands and skipped casts never enter the
  // ratios.
  c.cards_observed = c.creatures + noncreatures;
  // Stays nullopt when nothing counted, which avoids a division by zero.
  if (cmc_count > 0) {
    c.avg_cmc = round_half_even(static_cast<double>(cmc_sum) / static_cast<double>(cmc_count), 2);
  }
  if (c.cards_observed > 0) {
    c.creature_ratio =
        round_half_even(static_cast<double>(c.creatures) / static_cast<double>(c.cards_observed), 2);
  }
  // Truncation keeps the four earliest bombs.
  if (c.bombs.size() > 4) c.bombs.resize(4);
  std::vector<std::string> top = colors.most_counted();
  // Takes at most the first two colours in most_counted's order.
  for (size_t i = 0; i < top.size() && i < 2; ++i) c.top_colors += top[i];
  return c;
}

std::string_view speed_from_census(const CensusView& census, const SpeedThresholds& t) {
  // Returns before avg_cmc or creature_ratio is read, so a view without those values still labels
  // as unknown.
  if (census.number(CensusField::kCardsObserved) == 0) return "unknown";
  // The ratio is read only when the mana value leaves the label open.
  const double avg = census.number(CensusField::kAvgCmc);
  // Both bounds are inclusive, and aggro is tested first. With the default thresholds the two
  // mana-value bounds cannot both hold.
  if (avg <= t.aggro_avg_cmc && census.number(CensusField::kCreatureRatio) >= t.aggro_creature_ratio) {
    return "aggro";
  }
  if (avg >= t.control_avg_cmc && census.number(CensusField::kCreatureRatio) <= t.control_creature_ratio) {
    return "control";
  }
  return "midrange";
}

}  // namespace qv::swapwise
