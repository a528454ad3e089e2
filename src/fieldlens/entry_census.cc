/*
 * Builds an OpponentCensus from an archetype's main-deck rows. Each row with positive expected
 * copies has its card looked up; lands are skipped. Every other card adds its expected copies to
 * totals for creature status, type-line words, flying, removal phrases and colours. The totals are
 * then rounded half-to-even into whole counts, the card count is floored at kMinCardsFromList, and
 * bombs are trimmed to kMaxBombs. Average mana value and creature ratio are set only when their
 * denominators are nonzero.
 */
#include "fieldlens/entry_census.h"

#include <cmath>
#include <stdexcept>

#include "common/colors.h"
#include "common/half_even_rounding.h"

namespace qv::fieldlens {

namespace {

bool contains(std::string_view text, std::string_view phrase) { return text.find(phrase) != std::string_view::npos; }

// round(x) as a whole number, failing as the interpreter's int(round(x)) does.
long long whole(double x) {
  // NaN and infinity throw the same errors the interpreter's int(round(x)) would.
  if (std::isnan(x)) throw std::domain_error("cannot convert float NaN to integer");
  if (std::isinf(x)) throw std::overflow_error("cannot convert float infinity to integer");
  const double r = round_half_even(x);
  // The bound sits just under the long long limit (about 9.22e18), so the cast below stays in
  // range.
  if (r >= 9.2e18 || r <= -9.2e18) throw std::overflow_error("count too large");
  return static_cast<long long>(r);
}

}  // namespace

// For example, presence 50 and copies 4 give 2 expected copies.
double expected_copies(const MainDeckRow& row) { return row.presence * row.copies / 100; }

bool is_creature_removal(std::string_view text) {
  for (std::string_view phrase :
       {"destroy target creature", "exile target creature", "damage to target creature", "damage to any target"}) {
    if (contains(text, phrase)) return true;
  }
  return false;
}

swapwise::OpponentCensus census_from_main_deck(const std::vector<MainDeckRow>& rows,
                                               const std::function<const MainDeckCard&(size_t)>& card) {
  double cmc_weighted = 0, cmc_weight = 0;
  double creatures = 0, noncreatures = 0, fliers = 0, artifacts = 0, equipment = 0, enchantments = 0, removal = 0;
  ColorTally colors;
  std::vector<std::string> bombs;
  static const swapwise::CardMeta kNoRulesText;
  for (size_t i = 0; i < rows.size(); ++i) {
    const double expected = expected_copies(rows[i]);
    // Rows at or below zero are skipped before `card` is called, so their cards are never looked
    // up.
    if (expected <= 0) continue;
    const MainDeckCard& c = card(i);
    if (c.record.is_land) continue;
    // A default CardMeta stands in for missing rules text, so the checks below need no null test.
    const swapwise::CardMeta& meta = c.meta ? *c.meta : kNoRulesText;
    const double mana_value = static_cast<double>(c.record.cmc);
    cmc_weighted += mana_value * expected;
    cmc_weight += expected;
    // Either the record's flag or "creature" in the type line makes the card a creature.
    if (c.record.is_creature || contains(meta.type_line, "creature")) {
      creatures += expected;
      if (meta.has_keyword("flying")) fliers += expected;
      // Bombs are taken in row order, judged by the row's presence rather than by its expected
      // copies.
      if (c.record.cmc >= kBombMinManaValue && rows[i].presence >= kBombMinPresence) bombs.push_back(rows[i].name);
    } else {
      noncreatures += expected;
    }
    if (contains(meta.type_line, "artifact")) artifacts += expected;
    if (contains(meta.type_line, "equipment")) equipment += expected;
    if (contains(meta.type_line, "enchantment")) enchantments += expected;
    if (is_creature_removal(meta.text)) removal += expected;
    colors.add_colors(c.record.colors, kColorLetters, expected);
  }
  // Equals cmc_weight, since every non-land card adds its copies to both.
  const double total = noncreatures + creatures;

  swapwise::OpponentCensus census;
  // For example, 6 expected cards round to 6 and are floored to 20.
  census.cards_observed = std::max(whole(total), kMinCardsFromList);
  census.unknown_skipped = 0;
  census.creatures = whole(creatures);
  census.fliers = whole(fliers);
  census.artifacts = whole(artifacts);
  census.equipment = whole(equipment);
  census.enchantments = whole(enchantments);
  census.removal_seen = whole(removal);
  if (bombs.size() > kMaxBombs) bombs.resize(kMaxBombs);
  census.bombs = std::move(bombs);
  if (cmc_weight != 0) census.avg_cmc = round_half_even(cmc_weighted / cmc_weight, 2);
  if (total != 0) census.creature_ratio = round_half_even(creatures / total, 2);
  const std::vector<std::string> top = colors.most_counted();
  // Concatenates at most the first two colours of most_counted.
  for (size_t i = 0; i < top.size() && i < 2; ++i) census.top_colors += top[i];
  return census;
}

}  // namespace qv::fieldlens
