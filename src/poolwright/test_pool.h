// Test helper: a pool of made-up cards, added one line each.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "poolwright/pair_ratings.h"
#include "poolwright/pool_card.h"

namespace qv::poolwright::testing {

struct CardSpec {
  std::string name;
  long long cmc = 2;
  bool creature = true;
  double wr = 0.55;
  std::string colors = "W";
  // An empty cost is built from the colors by default_cost, one symbol per letter: "WU" gives
  // "{W}{U}". Empty colors give an empty cost.
  std::string mana_cost = "";
  double iwd = 0.0;
  double stars = 0.0;
};

class TestPool {
 public:
  // Adds a card with a fresh id; returns its row.
  PoolRow add(const CardSpec& facts) { return add_copy_of(facts, next_cid_++); }

  // Adds another copy of the card with id `cid`.
  PoolRow add_copy(const PoolRow& of) {
    // A spec is rebuilt from the stored facts, and the copy keeps the original's cid while being
    // appended as a new card.
    const CardFacts& card = pool_[of.card];
    CardSpec facts{std::string(card.name), card.cmc,  card.is_creature,         card.wr,
                  std::string(card.colors), std::string(card.mana_cost), card.iwd, card.stars};
    return add_copy_of(facts, card.cid);
  }

  // `facts` is taken by value, so only this copy gets the numbered names " 1" through " n".
  Rows add_many(int n, CardSpec facts) {
    Rows rows;
    std::string base = facts.name;
    for (int i = 0; i < n; ++i) {
      facts.name = base + " " + std::to_string(i + 1);
      rows.push_back(add(facts));
    }
    return rows;
  }

  const Pool& pool() const { return pool_; }
  Rows rows() const { return rows_of(pool_); }
  std::string name(const PoolRow& row) const { return std::string(pool_[row.card].name); }

  std::vector<std::string> names(const Rows& rows) const {
    std::vector<std::string> out;
    for (const PoolRow& r : rows) out.push_back(name(r));
    return out;
  }

  // Keeps a text alive as long as the pool, for the views of its cards.
  std::string_view keep(std::string text) { return texts_.emplace_back(std::move(text)); }

 private:
  // Card text is held as string_views into `texts_`. Appending to a deque keeps earlier elements
  // in place, so those views stay valid.
  PoolRow add_copy_of(const CardSpec& facts, long long cid) {
    CardFacts card;
    card.cid = cid;
    card.name = keep(facts.name);
    card.name_lower = card.name;
    card.cmc = facts.cmc;
    card.is_creature = facts.creature;
    card.wr = facts.wr;
    card.colors = keep(facts.colors);
    card.mana_cost = keep(facts.mana_cost.empty() ? default_cost(facts) : facts.mana_cost);
    card.iwd = facts.iwd;
    card.stars = facts.stars;
    pool_.push_back(card);
    // After the pool is renumbered, the new card's row is taken as the last one rows_of yields.
    number_cards(pool_);
    Rows all = rows_of(pool_);
    return all.back();
  }

  static std::string default_cost(const CardSpec& facts) {
    std::string cost;
    for (char c : facts.colors) cost += std::string("{") + c + "}";
    return cost;
  }

  Pool pool_;
  std::deque<std::string> texts_;
  // Fresh cids count up from 1000, and copies reuse an existing cid.
  long long next_cid_ = 1000;
};

// Per-pair tables as a map from (pair, card name) to the pair's entry.
class MapPairRatings : public PairRatingSource {
 public:
  void set(const std::string& combo, const std::string& name, PairRating entry) {
    // The combo's table is created on first use, and setting the same name again overwrites its
    // entry.
    tables_[combo][name] = entry;
  }
  // A combo that was never set gives -1. Any other combo gets an index in the order combos are
  // first asked, and asking again returns the same index.
  int table_for(const std::string& combo) override {
    auto it = tables_.find(combo);
    if (it == tables_.end()) return -1;
    for (size_t i = 0; i < ids_.size(); ++i) {
      if (ids_[i] == combo) return static_cast<int>(i);
    }
    ids_.push_back(combo);
    return static_cast<int>(ids_.size() - 1);
  }
  PairRating entry(int table, const Pool& pool, const PoolRow& row) override {
    const auto& cards = tables_[ids_[table]];
    auto it = cards.find(std::string(pool[row.card].name));
    // A name missing from the table gives a default PairRating.
    return it == cards.end() ? PairRating{} : it->second;
  }

 private:
  std::map<std::string, std::map<std::string, PairRating>> tables_;
  std::vector<std::string> ids_;
};

}  // namespace qv::poolwright::testing
