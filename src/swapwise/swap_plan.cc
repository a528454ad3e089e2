#include "swapwise/swap_plan.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "common/py_round.h"
#include "swapwise/advice_text.h"

namespace qv::swapwise {

namespace {

// Copies per name, in the order names were first counted.
class NameCounter {
 public:
  void add(std::string_view name, long long copies) {
    auto [it, fresh] = index_.try_emplace(name, entries_.size());
    if (fresh) {
      entries_.emplace_back(name, copies);
    } else {
      entries_[it->second].second += copies;
    }
  }
  long long operator[](std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? 0 : entries_[it->second].second;
  }
  // This counter minus `other`, keeping positive remainders, in this order.
  NameCounter minus(const NameCounter& other) const {
    NameCounter out;
    for (const auto& [name, n] : entries_) {
      if (n - other[name] > 0) out.add(name, n - other[name]);
    }
    return out;
  }
  const std::vector<std::pair<std::string_view, long long>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string_view, long long>> entries_;
  std::unordered_map<std::string_view, size_t> index_;
};

double sort_value(double score) { return std::isnan(score) ? -INFINITY : score; }

struct NamedRows {
  const PoolRow* main = nullptr;  // the last main-deck row of the name
  const PoolRow* side = nullptr;  // the last sideboard row of the name
};

// The (name, copies) pairs ordered by score, each name repeated per copy.
std::vector<std::string_view> copies_by_score(const NameCounter& counter,
                                         const std::unordered_map<std::string_view, double>& score_of,
                                         bool highest_first) {
  auto pairs = counter.entries();
  std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& a, const auto& b) {
    double x = score_of.at(a.first), y = score_of.at(b.first);
    return highest_first ? x > y : x < y;
  });
  std::vector<std::string_view> names;
  for (const auto& [name, n] : pairs) names.insert(names.end(), static_cast<size_t>(n), name);
  return names;
}

}  // namespace

SwapPlan plan_swaps(const std::vector<PoolRow>& main_rows, const std::vector<PoolRow>& side_rows,
                    const std::vector<MatchupScore>& scores, const SwapRules& rules, std::string_view archetype) {
  NameCounter main_counter;
  long long main_spells = 0;
  std::vector<const PoolRow*> pool;
  std::unordered_map<std::string_view, NamedRows> rows_of;
  std::unordered_map<std::string_view, double> score_of;
  for (const PoolRow& r : main_rows) {
    if (r.copies <= 0) continue;  // a fractional count below one: no copy in the deck
    main_counter.add(r.name, r.copies);
    main_spells += r.copies;
    pool.push_back(&r);
    rows_of[r.name].main = &r;
    score_of[r.name] = sort_value(scores[r.scored].score);
  }
  for (const PoolRow& r : side_rows) {
    if (r.copies <= 0) continue;
    pool.push_back(&r);
    rows_of[r.name].side = &r;
    score_of[r.name] = sort_value(scores[r.scored].score);
  }
  // Best first; on a tie the card already in the main deck keeps its slot.
  std::stable_sort(pool.begin(), pool.end(), [&](const PoolRow* a, const PoolRow* b) {
    double x = sort_value(scores[a->scored].score), y = sort_value(scores[b->scored].score);
    if (x != y) return x > y;
    return !a->from_side && b->from_side;
  });

  NameCounter chosen;
  long long left = main_spells;
  for (const PoolRow* r : pool) {
    if (left <= 0) break;
    long long take = std::min(left, r->copies);
    if (take > 0) chosen.add(r->name, take);
    left -= take;
  }
  NameCounter incoming = chosen.minus(main_counter);
  NameCounter outgoing = main_counter.minus(chosen);

  SwapPlan plan;
  for (const auto& [name, n] : outgoing.entries()) plan.outgoing_total += n;
  std::vector<std::string_view> ins = copies_by_score(incoming, score_of, true);
  std::vector<std::string_view> outs = copies_by_score(outgoing, score_of, false);
  for (size_t i = 0; i < ins.size() && i < outs.size(); ++i) {
    const PoolRow& in = *rows_of.at(ins[i]).side;
    const PoolRow& out = *rows_of.at(outs[i]).main;
    const MatchupScore& in_score = scores[in.scored];
    const MatchupScore& out_score = scores[out.scored];
    const double delta = in_score.score - out_score.score;
    if (!(delta > rules.min_close_delta)) continue;
    SwapPick pick{out.row, in.row, py_round(delta, 2),
                  reason_for_swap(out_score.evidence, in_score.evidence, archetype)};
    if (delta > rules.min_score_delta && static_cast<double>(plan.swaps.size()) < rules.max_swaps) {
      plan.swaps.push_back(std::move(pick));
    } else if (static_cast<double>(plan.close_calls.size()) < rules.max_close_calls) {
      plan.close_calls.push_back(std::move(pick));
    }
  }

  for (const auto& [name, n] : main_counter.entries()) {
    if (plan.dead_cards.size() == 3) break;
    const PoolRow& row = *rows_of.at(name).main;
    bool swapped_out = std::any_of(plan.swaps.begin(), plan.swaps.end(), [&](const SwapPick& s) {
      return s.out_row == row.row;
    });
    if (swapped_out) continue;
    for (const std::string& why : scores[row.scored].evidence) {
      if (why.rfind("dead card", 0) == 0) {
        plan.dead_cards.push_back({row.row, why});
        break;
      }
    }
  }
  return plan;
}

}  // namespace qv::swapwise
