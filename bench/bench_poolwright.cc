// The deck builder's core on a 45-card draft with per-pair ratings for every
// pair: the whole suggestion, and the color choice alone, against the
// baseline of copying the pool's rows once; and the suggestion for 5,000 and
// 50,000 distinct cards, whose ratio shows how the cost grows.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "poolwright/color_choice.h"
#include "poolwright/deck_suggestion.h"

namespace {

using namespace qv::poolwright;

// A black-red leaning draft of 45 picks over all five colors.
Pool draft_of_45() {
  static std::deque<std::string> texts;  // the cards' texts outlive every run
  const char* colors[] = {"B", "R", "B", "R", "W", "U", "G", "BR", "", "B", "R"};
  Pool pool;
  for (int i = 0; i < 45; ++i) {
    CardFacts card;
    card.cid = 70000 + i;
    card.name = texts.emplace_back("Card number " + std::to_string(i));
    card.colors = colors[i % 11];
    std::string cost;
    for (char c : card.colors) cost += std::string("{") + c + "}";
    card.mana_cost = texts.emplace_back(cost);
    card.cmc = 1 + (i * 7) % 6;
    card.is_creature = i % 3 != 0;
    card.wr = 0.50 + 0.002 * ((i * 13) % 40);
    card.iwd = 0.001 * ((i * 5) % 30) - 0.01;
    pool.push_back(card);
  }
  number_cards(pool);
  return pool;
}

// Every pair rates every card a little differently from the set.
class EveryPair : public PairRatingSource {
 public:
  int table_for(const std::string& combo) override { return combo.size() == 2 ? combo[0] * 256 + combo[1] : -1; }
  PairRating entry(int table, const Pool& pool, const PoolRow& row) override {
    return {true, pool[row.card].wr + 0.0001 * (table % 7), 100.0 + row.card};
  }
};

void BM_SuggestDeck(benchmark::State& state) {
  Pool pool = draft_of_45();
  EveryPair pairs;
  DeckRules rules;
  for (auto _ : state) benchmark::DoNotOptimize(suggest_deck(pool, pairs, rules));
}
BENCHMARK(BM_SuggestDeck);

void BM_PickBestCombo(benchmark::State& state) {
  Pool pool = draft_of_45();
  Rows rows = rows_of(pool);
  EveryPair pairs;
  DeckRules rules;
  for (auto _ : state) benchmark::DoNotOptimize(pick_best_combo(pool, rows, pairs, rules));
}
BENCHMARK(BM_PickBestCombo);

// A pool of `n` distinct cards over all five colors (a whole set's worth
// and more): the cost must grow about as n log n.
Pool distinct_cards(int n) {
  static std::deque<std::string> texts;
  const char* colors[] = {"W", "U", "B", "R", "G", "WU", ""};
  Pool pool;
  for (int i = 0; i < n; ++i) {
    CardFacts card;
    card.cid = 1000000 + i;
    card.name = texts.emplace_back("Distinct card " + std::to_string(i));
    card.colors = colors[i % 7];
    card.cmc = 1 + (i * 7) % 6;
    card.is_creature = i % 3 != 0;
    card.wr = 0.40 + 0.00001 * ((i * 7919) % 20000);
    pool.push_back(card);
  }
  number_cards(pool);
  return pool;
}

void BM_SuggestDeckDistinctCards(benchmark::State& state) {
  Pool pool = distinct_cards(static_cast<int>(state.range(0)));
  NoPairRatings none;
  DeckRules rules;
  for (auto _ : state) benchmark::DoNotOptimize(suggest_deck(pool, none, rules));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SuggestDeckDistinctCards)->Arg(5000)->Arg(50000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

void BM_BaselineCopyRows(benchmark::State& state) {
  Pool pool = draft_of_45();
  Rows rows = rows_of(pool);
  for (auto _ : state) {
    Rows copy = rows;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_BaselineCopyRows);

}  // namespace

BENCHMARK_MAIN();
