/*
 * Builds sideboard advice for one deck by calling an AdviceSource in a fixed order. It reads the
 * deck rows, applies a play-count gate, loads card data, and builds the opponent profile and speed
 * label. It then chooses a game plan, takes the pair table, scores cards, plans swaps and writes
 * notes. It returns nullopt when the deck has no main rows. It returns early advice with a single
 * note when plays are too few or the profile yields no speed.
 */
#include "swapwise/sideboard_advice.h"

#include "swapwise/deck_colors.h"
#include "swapwise/early_advice.h"
#include "swapwise/matchup_score.h"
#include "swapwise/score_memo.h"

namespace qv::swapwise {

namespace {

// Early advice carries only its stage and one note. The speed, plan and picks are left at their
// defaults.
SideboardAdvice early_advice(AdviceStage stage, std::string note) {
  SideboardAdvice advice;
  advice.stage = stage;
  advice.notes.push_back(std::move(note));
  return advice;
}

}  // namespace

std::optional<SideboardAdvice> advise_sideboard(AdviceSource& source) {
  const DeckRowCounts rows = source.take_deck_rows();
  if (rows.main == 0) return std::nullopt;
  // Rows [0, main) are the main deck and [main, main + side) are the sideboard.
  const DeckRowId main_end = rows.main, side_end = rows.main + rows.side;

  // A profile handed in stands for the plays, however few they are.
  if (!source.profile_handed_in()) {
    const long long plays = source.play_count();
    const Tunable least = source.min_opp_cards();
    if (std::optional<std::string> note = plays_gate(plays, least.value, least.text)) {
      SideboardAdvice advice = early_advice(AdviceStage::kTooFewPlays, std::move(*note));
      advice.plays = plays;
      return advice;
    }
  }

  // Reached only after the gate, so a gated call never loads card data.
  source.load_card_data();
  // A handed-in profile is used as it is when it holds data. Otherwise the profile is built from
  // the plays.
  if (!source.handed_in_profile_holds_data()) source.profile_from_plays();
  const std::string_view speed =
      speed_label(*source.read_profile(), [&source] { return source.speed_thresholds(); });
  if (speed == "unknown") return early_advice(AdviceStage::kUnprofiled, unprofiled_note());

  DeckColors deck_colors;
  // The colours of main-deck spells decide which sideboard cards can be cast (see the sideboard
  // loop below).
  for (DeckRowId row = 0; row < main_end; ++row) {
    const ResolvedCard& card = source.card(row);
    if (!card.is_land) deck_colors.add_spell(card.colors);
  }
  const std::unique_ptr<CensusView> profile = source.read_profile();
  std::vector<PlanSpell> spells;
  for (DeckRowId row = 0; row < main_end; ++row) {
    // The card is handed over as a callback, so count_plan_row reads it only when it needs to.
    count_plan_row(spells, source.recount(row), [&]() -> const ResolvedCard& { return source.card(row); });
  }
  const GamePlan& plan = choose_game_plan(spells, *profile);

  // Taken before any scoring, because the score callback reads pair_table_rating.
  source.take_pair_table();
  ScoreMemo memo;
  auto score = [&](DeckRowId row, const ResolvedCard& card) {
    return memo.position_of(card.name, [&] {
      const std::optional<double> weighted = source.pair_table_rating(row);
      const RoleSet roles = roles_for(source.rules_text(row));
      // The pair-table rating wins. If there is none, the set rating is used, and if that is
      // missing too, kUnratedBase.
      const double base = weighted ? *weighted : source.set_rating(row).value_or(kUnratedBase);
      return matchup_score({&card, roles, base, speed, plan.stance}, *profile);
    });
  };
  std::vector<PoolRow> main_pool, side_pool;
  for (DeckRowId row = 0; row < main_end; ++row) {
    const ResolvedCard& card = source.card(row);
    if (card.is_land) continue;
    // Main rows are scored before sideboard rows, so a card in both is scored with its main-deck
    // row.
    const size_t scored = score(row, card);
    main_pool.push_back({scored, row, false, source.copies(row)});
  }
  for (DeckRowId row = main_end; row < side_end; ++row) {
    const ResolvedCard& card = source.card(row);
    // Off-colour sideboard cards are never scored, so their ratings and rules text are never read.
    if (card.is_land || !deck_colors.can_cast(card.colors)) continue;
    const size_t scored = score(row, card);
    side_pool.push_back({scored, row, true, source.copies(row)});
  }

  const SwapLimits limits = source.swap_limits();
  SideboardAdvice advice;
  advice.speed = speed;
  advice.plan = &plan;
  // The pools hold positions into memo.scores(), so plan_swaps must get that same vector.
  advice.picks = plan_swaps(main_pool, side_pool, memo.scores(), limits.rules, speed);
  source.picks_chosen(advice.picks);

  NoteFacts facts;
  facts.speed = speed;
  facts.shown = source.shown_cards();
  facts.swap_count = static_cast<long long>(advice.picks.swaps.size());
  facts.opp_label = source.opponent_label().value_or("");
  // Asked only when the notes need it, with the floor the notes choose.
  facts.sample_below = [&source](long long floor) { return source.observed_below(floor); };
  // The pair-table label is set only when the table is both labelled and rated.
  if (source.pair_table_labelled() && source.pair_table_rated()) facts.pair_table_label = source.pair_table_label();
  facts.outgoing_total = advice.picks.outgoing_total;
  facts.max_swaps = limits.rules.max_swaps;
  facts.max_swaps_text = limits.max_swaps_text;
  advice.notes = sideboard_notes(facts);
  return advice;
}

}  // namespace qv::swapwise
