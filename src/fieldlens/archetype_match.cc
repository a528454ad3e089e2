#include "fieldlens/archetype_match.h"

#include <algorithm>

#include "common/py_round.h"
#include "swapwise/card_roles.h"

namespace qv::fieldlens {

namespace {

constexpr double kLowestConfidence = 0.4;
// Keeps a lone archetype with little evidence from claiming certainty.
constexpr double kConfidenceDamping = 0.15;

struct Scored {
  size_t entry = 0;
  double score = 0.0;
  std::vector<size_t> signature_hits, staple_hits;
};

bool seen(const std::set<std::string>& observed, const IndexName& name) {
  return name && observed.count(*name) > 0;
}

Scored score_entry(const std::set<std::string>& observed, ArchetypeEntryView& view, double staple_weight) {
  Scored s;
  const std::vector<IndexName> signature = view.signature_names();
  for (size_t i = 0; i < signature.size(); ++i) {
    if (!seen(observed, signature[i])) continue;
    s.signature_hits.push_back(i);
    s.score += view.signature_weight(i);
  }
  // A card that marks the archetype counts once, as a signature card.
  std::set<std::string> signature_set;
  for (const IndexName& name : signature) {
    if (name) signature_set.insert(*name);
  }
  const std::vector<IndexName> main = view.main_names();
  for (size_t i = 0; i < main.size(); ++i) {
    if (!seen(observed, main[i]) || signature_set.count(*main[i])) continue;
    s.staple_hits.push_back(i);
    s.score += staple_weight * view.main_presence(i) / 100;
  }
  return s;
}

bool clears_bar(const Scored& s, const EvidenceBar& bar) {
  const double signature = static_cast<double>(s.signature_hits.size());
  const double staples = static_cast<double>(s.staple_hits.size());
  return signature >= bar.min_sig_matches ||
         (signature >= bar.min_sig_with_staples && staples >= bar.min_staple_support);
}

}  // namespace

std::set<std::string> observed_card_names(const std::vector<std::string>& names) {
  std::set<std::string> kept;
  for (const std::string& name : names) {
    if (!swapwise::is_unnamed(name)) kept.insert(name);
  }
  return kept;
}

std::optional<ArchetypeMatch> identify_archetype(const std::set<std::string>& observed, size_t entry_count,
                                                 const std::function<ArchetypeEntryView&(size_t)>& entry,
                                                 const EvidenceBar& bar) {
  if (observed.size() < kMinObservedNames) return std::nullopt;
  std::vector<Scored> kept;
  for (size_t i = 0; i < entry_count; ++i) {
    Scored s = score_entry(observed, entry(i), bar.staple_weight);
    s.entry = i;
    if (s.score > 0) kept.push_back(std::move(s));
  }
  if (kept.empty()) return std::nullopt;
  std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
  const Scored& top = kept.front();
  const double runner_up = kept.size() > 1 ? kept[1].score : 0.0;
  if (!clears_bar(top, bar)) return std::nullopt;
  const double confidence = top.score / (top.score + runner_up + kConfidenceDamping);
  if (confidence < kLowestConfidence) return std::nullopt;
  return ArchetypeMatch{top.entry, py_round(confidence, 2), top.signature_hits, top.staple_hits};
}

}  // namespace qv::fieldlens
