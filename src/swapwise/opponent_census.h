// The opponent profile taken from the cards the opponent cast, and the speed
// label (aggro, control, midrange, unknown) read from a profile.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "swapwise/card_roles.h"
#include "swapwise/census_view.h"

namespace qv::swapwise {

// One cast as the profile counts it. `meta` and `gih_wr` are only read for
// casts that count (see counts_in_census).
struct ObservedCast {
  const ResolvedCard* card = nullptr;
  const CardMeta* meta = nullptr;    // nullptr: no rules text cached yet
  std::optional<double> gih_wr;      // the card's rating, when it has a true one
};

// Whether a cast counts towards the profile's tallies: it has a usable name
// and is not a land.
bool counts_in_census(const ResolvedCard& card);

struct OpponentCensus {
  long long cards_observed = 0;
  long long unknown_skipped = 0;
  long long creatures = 0;
  long long fliers = 0;
  long long artifacts = 0;
  long long equipment = 0;
  long long enchantments = 0;
  long long removal_seen = 0;
  std::vector<std::string> bombs;        // at most 4, in order of first cast
  std::optional<double> avg_cmc;         // nullopt: nothing counted (shown as 0)
  std::optional<double> creature_ratio;  // nullopt: nothing counted (shown as 0)
  std::string top_colors;
};

// The lowest rating of a card that counts as a bomb.
inline constexpr double kDefaultBombGihWr = 0.58;

// `bomb_gih_wr`: the lowest rating of a bomb.
OpponentCensus census_opponent(const std::vector<ObservedCast>& casts, double bomb_gih_wr);

struct SpeedThresholds {
  double aggro_avg_cmc = 2.7;
  double aggro_creature_ratio = 0.55;
  double control_avg_cmc = 3.5;
  double control_creature_ratio = 0.4;
};

// "aggro", "control", "midrange" or "unknown" (nothing observed). Reads
// cards_observed, then avg_cmc and creature_ratio.
std::string_view speed_from_census(const CensusView& census, const SpeedThresholds& t);

// The speed label with thresholds that are tunable: `thresholds()` is asked
// only when something was observed, as only then does the label need them.
template <typename ReadThresholds>
std::string_view speed_label(const CensusView& census, ReadThresholds&& thresholds) {
  SpeedThresholds t;
  if (census.number(CensusField::kCardsObserved) != 0) t = thresholds();
  return speed_from_census(census, t);
}

}  // namespace qv::swapwise
