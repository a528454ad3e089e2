// A census held as plain values, for the core's tests: fields left unset are
// missing, and reading one throws, as a profile dictionary without the key does.
#pragma once

#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "swapwise/census_view.h"

namespace qv::swapwise {

class CensusValues : public CensusView {
 public:
  CensusValues& set(CensusField f, double v) {
    values_[f] = v;
    return *this;
  }
  CensusValues& bombs(std::vector<std::string> names) {
    bombs_ = std::move(names);
    return *this;
  }
  double number(CensusField f) const override {
    auto it = values_.find(f);
    if (it == values_.end()) throw std::out_of_range("missing census field");
    return it->second;
  }
  std::string text(CensusField f) const override {
    double v = number(f);
    return v == std::floor(v) ? std::to_string(static_cast<long long>(v)) : std::to_string(v);
  }
  std::optional<double> find(CensusField f) const override {
    auto it = values_.find(f);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> first_bomb() const override {
    if (!bombs_) throw std::out_of_range("missing census bombs");
    if (bombs_->empty()) return std::nullopt;
    return bombs_->front();
  }

 private:
  std::map<CensusField, double> values_;
  std::optional<std::vector<std::string>> bombs_;
};

// A full census of `observed` cards, `creatures` of them creatures, no bombs.
inline CensusValues census_of(double observed, double creatures, double creature_ratio = 0.5) {
  CensusValues c;
  c.set(CensusField::kCardsObserved, observed)
      .set(CensusField::kCreatures, creatures)
      .set(CensusField::kFliers, 0)
      .set(CensusField::kArtifacts, 0)
      .set(CensusField::kEquipment, 0)
      .set(CensusField::kEnchantments, 0)
      .set(CensusField::kAvgCmc, 3)
      .set(CensusField::kCreatureRatio, creature_ratio)
      .bombs({});
  return c;
}

}  // namespace qv::swapwise
