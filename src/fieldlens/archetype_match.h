// Naming the opponent's constructed archetype from the cards they cast: each
// archetype of a format's index is scored by the observed cards among its
// weighted signature cards and, more lightly, among its main-deck staples;
// the best one is named when its evidence is strong enough, with a confidence
// that falls as the runner-up comes closer.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::fieldlens {

// Whether a cast card's name (already stripped and lower-cased) is observed:
// cards not known yet (an empty name, or a "#" token) are left out.
bool counts_as_observed(std::string_view name);

// A row of an index list whose card name is one of the distinct observed
// names: the row's position in its list and which observed name it is (0 to
// the number of distinct names - 1). Equal names are the same observed name.
struct NameHit {
  size_t row = 0;
  size_t name = 0;
};

// One archetype of the index, read as the scoring needs it. Names are matched
// by the reader, against the observed names as they are; weights and
// presences are read only for cards that were observed, so a malformed value
// elsewhere in the entry does not matter. Readers may throw; the error passes
// to the caller of identify_archetype.
class ArchetypeEntryView {
 public:
  virtual ~ArchetypeEntryView() = default;
  // The rows of the signature list and of the main list whose names were
  // observed, in list order, in place of what `hits` held.
  virtual void signature_hits(std::vector<NameHit>& hits) = 0;
  virtual void main_hits(std::vector<NameHit>& hits) = 0;
  // The weight of signature row `row`, and the presence (0 to 100) of main
  // row `row`, as numbers (0 when missing); asked only for rows that hit.
  virtual double signature_weight(size_t row) = 0;
  virtual double main_presence(size_t row) = 0;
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
// entries are scored in index order, ties keep it) for `observed_names`
// distinct observed names, or nullopt when there are fewer than
// kMinObservedNames of them, no entry scores above 0, the best one fails the
// evidence bar, or its confidence is below 0.4. A main-deck row whose card is
// also a signature card of the entry counts once, as the signature card.
std::optional<ArchetypeMatch> identify_archetype(size_t observed_names, size_t entry_count,
                                                 const std::function<ArchetypeEntryView&(size_t)>& entry,
                                                 const EvidenceBar& bar);

}  // namespace qv::fieldlens
