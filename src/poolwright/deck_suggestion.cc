/*
 * Builds the suggested deck for a pool in a fixed order: the best color choice and its main build,
 * then an optional splash that may widen the colors and replace the main picks, then the
 * interaction floor over the in-color rows, then the mana base, and last the main deck and
 * sideboard grouped by name. Each step reads the main picks that the step before it left, so
 * reordering the steps changes what the floor and the mana base see.
 */
#include "poolwright/deck_suggestion.h"

#include <algorithm>

#include "poolwright/color_choice.h"
#include "poolwright/interaction.h"
#include "poolwright/splash.h"

namespace qv::poolwright {

std::optional<DeckSuggestion> suggest_deck(const Pool& pool, PairRatingSource& source,
                                           const DeckRules& rules) {
  // A pool below kFewestResolvedPicks is not tried at all; a larger pool can still give nullopt
  // when pick_best_combo finds no qualifying choice.
  if (pool.size() < kFewestResolvedPicks) return std::nullopt;
  Rows cards = rows_of(pool);
  std::optional<ComboChoice> best = pick_best_combo(pool, cards, source, rules);
  if (!best) return std::nullopt;

  DeckSuggestion deck;
  deck.score = best->score;
  // The score and curve are copied from the chosen build before the splash and the interaction
  // swaps, and neither is recomputed for the final main deck.
  deck.curve = best->build.curve;
  deck.notes = std::move(best->build.notes);
  deck.colors = best->combo;
  Rows main = std::move(best->build.picks);
  std::string splash_letters;
  if (std::optional<Splash> splash = try_splash(pool, deck.colors, main, cards, source, rules)) {
    deck.colors = splash->combo;
    main = std::move(splash->main_picks);
    deck.has_splash = true;
    deck.splash_color = splash->splash_color;
    deck.splash_cards = std::move(splash->splash_cards);
    splash_letters = deck.splash_color;
  }

  // The floor takes its spare answers from rows playable in the final colors, so a splash color's
  // answers count too.
  Rows in_color = playable_in(pool, cards, deck.colors);
  InteractionFloor floor = enforce_interaction_floor(pool, main, in_color, rules);
  if (!floor.unchanged) main = std::move(floor.picks);
  for (std::string& note : floor.notes) deck.notes.push_back(std::move(note));

  deck.lands = build_mana_base(deck.colors, pool, main, splash_letters, rules);
  deck.main = aggregate_by_name(pool, main);

  // Flags go by name id, so a name with any copy in the main deck keeps all of its other copies
  // out of the sideboard.
  std::vector<char> in_main(pool.size(), 0);
  for (const DeckRow& r : deck.main) in_main[pool[r.kept.card].name_id] = 1;
  Rows side;
  for (const PoolRow& row : cards) {
    if (!in_main[pool[row.card].name_id]) side.push_back(row);
  }
  deck.side = aggregate_by_name(pool, side);

  // Counting runs over the row list, so each copy counts once, unlike the name-grouped deck.main.
  for (const PoolRow& row : main) {
    const CardFacts& card = pool[row.card];
    if (is_interaction(card, rules)) deck.interaction_count += 1;
    if (card.is_creature) deck.creature_count += 1;
  }
  deck.main_count = copies_in(deck.main);
  deck.side_count = copies_in(deck.side);
  return deck;
}

}  // namespace qv::poolwright
