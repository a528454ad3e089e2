#include "tallyhall/retention.h"

#include <algorithm>

#include "tallyhall/time_windows.h"

namespace qv::tallyhall {

std::vector<size_t> retained_games(std::span<const std::string_view> dates, std::string_view cutoff,
                                   long long max_games) {
  std::vector<size_t> kept = dated_since(dates, cutoff);
  if (static_cast<long long>(kept.size()) <= max_games) return kept;
  std::stable_sort(kept.begin(), kept.end(), [&](size_t a, size_t b) { return dates[a] < dates[b]; });
  size_t keep = max_games > 0 ? static_cast<size_t>(max_games) : 0;
  kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(keep));
  return kept;
}

}  // namespace qv::tallyhall
