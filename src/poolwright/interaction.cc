/*
 * Decides which cards count as answers and tops up a main deck that has too few of them.
 * enforce_interaction_floor counts the answers among the picks and gathers the unused answers from
 * the candidate rows, best first. It then swaps the weakest creature for the next answer until the
 * target is met, the spares run out, or the creature count would drop below the creature floor.
 * Each swap adds one note.
 */
#include "poolwright/interaction.h"

#include <algorithm>

#include "common/half_even_rounding.h"
#include "poolwright/wr_order.h"

namespace qv::poolwright {

bool is_interaction(const CardFacts& card, const DeckRules& rules) {
  if (card.is_creature) return false;
  if (card.cmc > rules.interaction_max_cmc) return false;
  return card.iwd >= rules.interaction_iwd_thresh;
}

InteractionFloor enforce_interaction_floor(const Pool& pool, const Rows& picks,
                                           const Rows& all_cards, const DeckRules& rules) {
  InteractionFloor floor;
  auto answers = [&](const PoolRow& r) { return is_interaction(pool[r.card], rules); };
  long long count = std::count_if(picks.begin(), picks.end(), answers);
  if (count >= rules.interaction_min) return floor;

  // Marks go by card id, which copies share, so a copy of an answer already in the picks is no
  // spare. Spares are never marked, so two copies of one spare can both be swapped in.
  CidMarks chosen(pool);
  chosen.mark_all(picks);
  Rows spares;
  for (const PoolRow& row : all_cards) {
    if (!chosen.marked(row) && answers(row)) spares.push_back(row);
  }
  sort_best_first(spares);
  if (spares.empty()) {
    floor.notes.push_back("only " + std::to_string(count) + " interaction pieces available (target " +
                          std::to_string(rules.interaction_min) + "); pool is too creature-heavy");
    return floor;
  }

  // From this point the result is a copy of the picks, even when the loop below swaps nothing
  // because the creatures already sit at the floor.
  floor.unchanged = false;
  floor.picks = picks;
  auto is_creature = [&](const PoolRow& r) { return pool[r.card].is_creature; };
  size_t next_spare = 0;
  while (count < rules.interaction_min && next_spare < spares.size()) {
    long long creatures = std::count_if(floor.picks.begin(), floor.picks.end(), is_creature);
    // This check runs before each swap. With a floor of 13, a deck of 14 creatures allows one swap
    // and then stops.
    if (creatures <= rules.min_creatures) break;
    PoolRow drop = floor.picks[weakest_position(floor.picks, is_creature)];
    const PoolRow& add = spares[next_spare++];
    // Only the first equal row is removed, so the other picks keep their order and the answer is
    // placed at the end.
    remove_first_equal(floor.picks, drop);
    floor.picks.push_back(add);
    count += 1;
    floor.notes.push_back(swap_note_opening(pool, drop, add) + "interaction, " +
                          qv::format_fixed(add.wr, 2) + " WR, IWD " +
                          qv::format_fixed(pool[add.card].iwd, 3, true) +
                          ") to hit interaction floor");
  }
  return floor;
}

}  // namespace qv::poolwright
