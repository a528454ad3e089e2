#include "fieldlens/archetype_match.h"

#include <algorithm>

#include "common/half_even_rounding.h"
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

// The lists an entry's hits are read into, kept from entry to entry.
struct HitBuffers {
  std::vector<NameHit> signature, main;
};

// A main row's card is a signature card of the entry only when it is one of
// the observed names (else it would not have hit) that a signature row hit.
bool hit_as_signature(const std::vector<NameHit>& signature, size_t name) {
  return std::any_of(signature.begin(), signature.end(), [name](const NameHit& h) { return h.name == name; });
}

Scored score_entry(ArchetypeEntryView& view, double staple_weight, HitBuffers& hits) {
  Scored s;
  view.signature_hits(hits.signature);
  for (const NameHit& hit : hits.signature) {
    s.signature_hits.push_back(hit.row);
    s.score += view.signature_weight(hit.row);
  }
  view.main_hits(hits.main);
  for (const NameHit& hit : hits.main) {
    if (hit_as_signature(hits.signature, hit.name)) continue;
    s.staple_hits.push_back(hit.row);
    s.score += staple_weight * view.main_presence(hit.row) / 100;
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

bool counts_as_observed(std::string_view name) { return !swapwise::is_unnamed(name); }

std::optional<ArchetypeMatch> identify_archetype(size_t observed_names, size_t entry_count,
                                                 const std::function<ArchetypeEntryView&(size_t)>& entry,
                                                 const EvidenceBar& bar) {
  if (observed_names < kMinObservedNames) return std::nullopt;
  std::vector<Scored> kept;
  HitBuffers hits;
  for (size_t i = 0; i < entry_count; ++i) {
    Scored s = score_entry(entry(i), bar.staple_weight, hits);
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
  return ArchetypeMatch{top.entry, round_half_even(confidence, 2), top.signature_hits, top.staple_hits};
}

}  // namespace qv::fieldlens
