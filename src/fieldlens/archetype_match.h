// Naming the opponent's constructed archetype from the cards they cast: each
// archetype of a format's index is scored by the observed cards among its
// weighted signature cards and, more lightly, among its main-deck staples;
// the best one is named when its evidence is strong enough, with a confidence
// that falls as the runner-up comes closer.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv::fieldlens {

// The distinct names of the cast cards, each already stripped and lower-cased;
// names of cards not known yet (empty, or a "#" token) are left out.
std::set<std::string> observed_card_names(const std::vector<std::string>& names);

// An index name that no observed card can match (a value that is not text).
using IndexName = std::optional<std::string>;

// One archetype of the index, read as the scoring needs it. Weights and
// presences are read only for cards that were observed, so a malformed value
// elsewhere in the entry does not matter. Readers may throw; the error
// passes to the caller of identify_archetype.
class ArchetypeEntryView {
 public:
  virtual ~ArchetypeEntryView() = default;
  // The names of the signature cards and of the main-deck rows, in order.
  virtual std::vector<IndexName> signature_names() = 0;
  virtual std::vector<IndexName> main_names() = 0;
  // The weight of signature card `i`, and the presence (0 to 100) of main
  // row `i`, as numbers (0 when missing).
  virtual double signature_weight(size_t i) = 0;
  virtual double main_presence(size_t i) = 0;
};

// How much evidence names an archetype: enough signature cards, or a few
// with enough staples beside them.
inline constexpr long long kMinSigMatches = 2;
inline constexpr long long kMinSigWithStaples = 1;
inline constexpr long long kMinStapleSupport = 2;
// The score of a staple that every list plays; less played ones score less.
inline constexpr double kStapleWeight = 0.2;

struct EvidenceBar {
  double min_sig_matches = kMinSigMatches;
  double min_sig_with_staples = kMinSigWithStaples;
  double min_staple_support = kMinStapleSupport;
  double staple_weight = kStapleWeight;
};

struct ArchetypeMatch {
  size_t entry = 0;                   // position in the index
  double confidence = 0;              // 0.4 to 1, rounded to 2 places
  std::vector<size_t> signature_hits; // positions in the signature list, in order
  std::vector<size_t> staple_hits;    // positions in the main list, in order
};

// The observed cards need at least this many distinct names to name anything.
inline constexpr size_t kMinObservedNames = 2;

// The best archetype among `entry_count` entries (`entry(i)` gives entry i;
// entries are scored in index order, ties keep it), or nullopt when fewer
// than kMinObservedNames names were observed, no entry scores above 0, the
// best one fails the evidence bar, or its confidence is below 0.4.
std::optional<ArchetypeMatch> identify_archetype(const std::set<std::string>& observed, size_t entry_count,
                                                 const std::function<ArchetypeEntryView&(size_t)>& entry,
                                                 const EvidenceBar& bar);

}  // namespace qv::fieldlens
