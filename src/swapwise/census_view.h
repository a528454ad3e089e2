// Read access to an opponent profile (census) for the score and the game
// plan. A profile may be built here or handed in from an archetype index, so
// fields are read one at a time, when a rule needs them: a profile that lacks
// a field fails only where that field is read.
#pragma once

#include <optional>
#include <string>

namespace qv::swapwise {

enum class CensusField {
  kCardsObserved,
  kCreatures,
  kFliers,
  kArtifacts,
  kEquipment,
  kEnchantments,
  kAvgCmc,
  kCreatureRatio,
};

class CensusView {
 public:
  virtual ~CensusView() = default;
  // The field's value; throws when the profile lacks the field.
  virtual double number(CensusField field) const = 0;
  // The field's value as a reason prints it; throws when it is missing.
  virtual std::string text(CensusField field) const = 0;
  // The field's value, or nullopt when the profile lacks it (or holds None).
  virtual std::optional<double> find(CensusField field) const = 0;
  // The first bomb's name, or nullopt when the bomb list is empty; throws
  // when the profile has no bomb list.
  virtual std::optional<std::string> first_bomb() const = 0;
};

}  // namespace qv::swapwise
