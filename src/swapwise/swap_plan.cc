/*
 * Re-picks the deck by matchup score and turns the difference into a SwapPlan. plan_swaps pools
 * every main and sideboard row that holds a copy, sorts the pool best first, refills as many slots
 * as the main deck has spell copies, and uses CardCounter to take chosen minus main as incoming
 * copies and main minus chosen as outgoing ones. copies_by_score lines the best incoming copy up
 * with the weakest outgoing one, pair by pair, and reason_for_swap names each pair's reason; dead
 * cards are then read from the main cards' evidence.
 */
#include "swapwise/swap_plan.h"

#include <algorithm>
#include <cmath>

#include "common/half_even_rounding.h"

namespace qv::swapwise {

namespace {

// Copies per card, in the order cards were first counted.
class CardCounter {
 public:
  // Indexed by card number, which must be below the size given here.
  explicit CardCounter(size_t cards) : copies_(cards, 0), counted_(cards, false) {}

  void add(size_t card, long long copies) {
    // counted_ lets each card enter order_ once, however many rows add to it.
    if (!counted_[card]) order_.push_back(card);
    counted_[card] = true;
    copies_[card] += copies;
  }
  long long operator[](size_t card) const { return copies_[card]; }
  // This counter minus `other`, keeping positive remainders, in this order.
  CardCounter minus(const CardCounter& other) const {
    CardCounter out(copies_.size());
    for (size_t card : order_) {
      // A card `other` never counted has 0 there, so all its copies pass; zero and negative
      // remainders are dropped.
      if (copies_[card] - other[card] > 0) out.add(card, copies_[card] - other[card]);
    }
    return out;
  }
  const std::vector<size_t>& order() const { return order_; }

 private:
  std::vector<long long> copies_;
  std::vector<bool> counted_;
  std::vector<size_t> order_;
};

// NaN would break the sorts' ordering, so it sorts as the lowest value.
double sort_value(double score) { return std::isnan(score) ? -INFINITY : score; }

// The counted cards ordered by score, each repeated per copy.
std::vector<size_t> copies_by_score(const CardCounter& counter, const std::vector<MatchupScore>& scores,
                                    bool highest_first) {
  std::vector<size_t> cards = counter.order();
  // stable_sort keeps first-count order among equal scores.
  std::stable_sort(cards.begin(), cards.end(), [&](size_t a, size_t b) {
    double x = sort_value(scores[a].score), y = sort_value(scores[b].score);
    return highest_first ? x > y : x < y;
  });
  std::vector<size_t> copies;
  for (size_t card : cards) copies.insert(copies.end(), static_cast<size_t>(counter[card]), card);
  return copies;
}

}  // namespace

std::string reason_for_swap(const Evidence& out_why, const Evidence& in_why, std::string_view speed) {
  if (!in_why.empty()) return in_why.front();
  if (!out_why.empty()) return "out: " + out_why.front();
  if (speed == "aggro") return "faster vs their curve";
  if (speed == "control") return "better in the long game";
  return "better matchup per WR data";
}


SwapPlan plan_swaps(const std::vector<PoolRow>& main_rows, const std::vector<PoolRow>& side_rows,
                    const std::vector<MatchupScore>& scores, const SwapRules& rules, std::string_view speed) {
  const size_t cards = scores.size();
  CardCounter main_counter(cards);
  long long main_spells = 0;
  std::vector<const PoolRow*> pool;
  std::vector<const PoolRow*> main_row_of(cards, nullptr);  // the last main-deck row of a card
  std::vector<const PoolRow*> side_row_of(cards, nullptr);  // the last sideboard row of a card
  for (const PoolRow& r : main_rows) {
    if (r.copies <= 0) continue;  // a fractional count below one: no copy in the deck
    main_counter.add(r.card, r.copies);
    // Each main copy pooled is one slot the re-pick refills.
    main_spells += r.copies;
    pool.push_back(&r);
    main_row_of[r.card] = &r;
  }
  for (const PoolRow& r : side_rows) {
    if (r.copies <= 0) continue;
    pool.push_back(&r);
    side_row_of[r.card] = &r;
  }
  // Best first; on a tie the card already in the main deck keeps its slot.
  std::stable_sort(pool.begin(), pool.end(), [&](const PoolRow* a, const PoolRow* b) {
    double x = sort_value(scores[a->card].score), y = sort_value(scores[b->card].score);
    if (x != y) return x > y;
    return !a->from_side && b->from_side;
  });

  CardCounter chosen(cards);
  long long left = main_spells;
  // Example: main A 2 copies at 0.5 and B 1 at 0.4, side C 2 at 0.7: the 3 slots take C twice and
  // A once, so C comes in twice and A and B go out once each.
  for (const PoolRow* r : pool) {
    if (left <= 0) break;
    long long take = std::min(left, r->copies);
    chosen.add(r->card, take);
    left -= take;
  }
  // A card's chosen copies can exceed its main copies only through a sideboard row, so every
  // incoming card has a side_row_of entry and every outgoing card a main_row_of entry.
  CardCounter incoming = chosen.minus(main_counter);
  CardCounter outgoing = main_counter.minus(chosen);

  SwapPlan plan;
  // Counted before pairing, so it includes copies no pick shows.
  for (size_t card : outgoing.order()) plan.outgoing_total += outgoing[card];
  std::vector<size_t> ins = copies_by_score(incoming, scores, true);
  std::vector<size_t> outs = copies_by_score(outgoing, scores, false);
  // In the example C (0.7) pairs with B (0.4) for 0.3, then with A (0.5) for 0.2; copies left over
  // on the longer side are not paired.
  for (size_t i = 0; i < ins.size() && i < outs.size(); ++i) {
    const MatchupScore& in_score = scores[ins[i]];
    const MatchupScore& out_score = scores[outs[i]];
    const double delta = in_score.score - out_score.score;
    // Negated so that a NaN gain is dropped too; the gain must be strictly above the bar.
    if (!(delta > rules.min_close_delta)) continue;
    SwapPick pick{main_row_of[outs[i]]->row, side_row_of[ins[i]]->row, round_half_even(delta, 2),
                  reason_for_swap(out_score.evidence, in_score.evidence, speed)};
    // A gain above the swap bar while the swaps are full becomes a close call; once both lists are
    // full, further pairs are dropped.
    if (delta > rules.min_score_delta && static_cast<double>(plan.swaps.size()) < rules.max_swaps) {
      plan.swaps.push_back(std::move(pick));
    } else if (static_cast<double>(plan.close_calls.size()) < rules.max_close_calls) {
      plan.close_calls.push_back(std::move(pick));
    }
  }

  // Main cards in first-count order, each named by its last main row; only a swap, not a close
  // call, excludes a row, and the first evidence line starting with dead card is the reason.
  for (size_t card : main_counter.order()) {
    if (plan.dead_cards.size() == 3) break;
    const int row = main_row_of[card]->row;
    bool swapped_out = std::any_of(plan.swaps.begin(), plan.swaps.end(),
                                   [row](const SwapPick& s) { return s.out_row == row; });
    if (swapped_out) continue;
    for (const std::string& why : scores[card].evidence) {
      if (why.rfind("dead card", 0) == 0) {
        plan.dead_cards.push_back({row, why});
        break;
      }
    }
  }
  return plan;
}

}  // namespace qv::swapwise
