/*
 * Picks the best one-color splash for a deck. It gathers cards outside the main deck that bring
 * exactly one new color and hold that color's symbol exactly once in their cost, grouping them by
 * color in the order first met. For each color it rerates the candidates against the widened
 * combo's pair table and swaps them, best first, for the weakest main cards while each gain beats
 * the per-card cost. It then scores the color against the main deck's weakest cards, minus that
 * cost, and keeps the highest score, with the earlier color winning a tie.
 */
#include "poolwright/splash.h"

#include <utility>
#include <vector>

#include "common/colors.h"
#include "common/number_sum.h"
#include "poolwright/wr_order.h"

namespace qv::poolwright {

std::string canonicalize_combo(std::string_view combo) {
  std::string out;
  char stray = 0;
  // The exception carries the character that in_color_order left in `stray`.
  if (!in_color_order(combo, out, stray)) throw BadColor{std::string(1, stray)};
  return out;
}

long long count_of(std::string_view text, std::string_view letter) {
  // An empty letter counts one match per gap, both ends included, so "abc" gives 4.
  if (letter.empty()) return static_cast<long long>(text.size()) + 1;
  long long n = 0;
  // Each search resumes past the match, so matches never overlap: "aa" occurs once in "aaa", and
  // "U" occurs twice in "{U}{U}".
  for (size_t at = text.find(letter); at != std::string_view::npos; at = text.find(letter, at + letter.size())) {
    ++n;
  }
  return n;
}

std::optional<Splash> try_splash(const Pool& pool, const std::string& combo, const Rows& main_picks,
                                 const Rows& all_cards, PairRatingSource& source,
                                 const DeckRules& rules) {
  // Candidates per color, the colors in the order first met.
  std::vector<std::pair<std::string, Rows>> candidates;
  CidMarks in_main(pool);
  in_main.mark_all(main_picks);
  for (const PoolRow& row : all_cards) {
    const CardFacts& card = pool[row.card];
    if (in_main.marked(row)) continue;
    std::string outside;
    for (char ch : card.colors) {
      // `outside` collects the card's distinct colors missing from `combo`, in the order the card
      // lists them.
      if (combo.find(ch) == std::string::npos && outside.find(ch) == std::string::npos) outside += ch;
    }
    // Colorless cards (none new) and cards with two new colors are skipped, while a gold card
    // sharing a deck color still qualifies.
    if (outside.size() != 1) continue;
    // Only cards that passed the color test reach this check, so a skipped card never throws here.
    if (!card.mana_cost_is_text) throw BadCard{"mana_cost of " + std::string(card.name) + " is not text"};
    // "{2}{U}" passes with one symbol and "{U}{U}" fails with two.
    if (count_of(card.mana_cost, outside) != 1) continue;
    auto it = candidates.begin();
    while (it != candidates.end() && it->first != outside) ++it;
    // New colors are appended, so `candidates` keeps first-met order, and that order settles ties
    // at the end.
    if (it == candidates.end()) {
      candidates.emplace_back(outside, Rows{});
      it = candidates.end() - 1;
    }
    it->second.push_back(row);
  }

  // Sorted once, weakest first, so that scoring pairs the i-th card taken with the i-th weakest
  // original main card.
  Rows main_weakest_first = main_picks;
  stable_sort_short(main_weakest_first.begin(), main_weakest_first.end(),
                   [](const PoolRow& a, const PoolRow& b) { return a.wr < b.wr; });

  std::optional<Splash> best;
  for (const auto& [color, cands] : candidates) {
    std::string new_combo = canonicalize_combo(combo + color);
    Rows rescored = rerated(pool, cands, source.table_for(new_combo), source);
    sort_best_first(rescored);
    Rows sim_main = main_picks;
    Rows used;
    // Only the first max_splash_cards ranked candidates are looked at, and a skipped copy still
    // uses up one of those places.
    for (long long i = 0; i < rules.max_splash_cards && i < static_cast<long long>(rescored.size()); ++i) {
      const PoolRow& cand = rescored[i];
      bool taken = false;
      // A second copy, one with the same cid_id as a card already taken, is passed over.
      for (const PoolRow& u : used) taken = taken || pool[u.card].cid_id == pool[cand.card].cid_id;
      if (taken) continue;
      // The weakest card is searched in the simulated deck, so cards swapped in earlier can be
      // replaced in turn.
      int worst_at = weakest_position(sim_main, [](const PoolRow&) { return true; });
      // An empty main deck stops here with nothing taken, and no splash follows.
      if (worst_at < 0) break;
      PoolRow worst = sim_main[worst_at];
      double wr_gain = cand.wr - worst.wr;
      // The gain must strictly exceed the cost: 0.575 against 0.55 is 0.025, which fails at a cost
      // of 0.03. Candidates only get weaker and the worst main card only gets stronger, so no
      // later candidate can pass.
      if (wr_gain <= rules.splash_cost_per_card) break;
      remove_first_equal(sim_main, worst);
      sim_main.push_back(cand);
      used.push_back(cand);
    }
    if (used.empty()) continue;
    qv::NumberSum wr_gain_total(rules.compensated_sum);
    // Gains are measured against the original weakest cards in order: 0.62 and 0.60 against 0.50
    // and 0.52 sum to 0.20.
    for (size_t i = 0; i < used.size() && i < main_weakest_first.size(); ++i) {
      wr_gain_total.add(used[i].wr - main_weakest_first[i].wr);
    }
    double net_gain =
        wr_gain_total.value() - rules.splash_cost_per_card * static_cast<double>(used.size());
    // The comparison is strict, so when net gains are equal the color met first is kept.
    if (!best || net_gain > best->net_gain) {
      best = Splash{new_combo, std::move(sim_main), color, std::move(used), net_gain};
    }
  }
  return best;
}

}  // namespace qv::poolwright
