/*
 * Walks the rows in order, keeping those at or above kMinSidePresence and stopping once the kept
 * count reaches `limit`, so rows past that point are never read. A limit of 2.5 keeps three rows.
 */
#include "fieldlens/expected_sideboard.h"

namespace qv::fieldlens {

std::vector<size_t> expected_side_rows(size_t row_count, const std::function<double(size_t)>& presence,
                                       double limit) {
  std::vector<size_t> rows;
  if (limit <= 0) return rows;
  for (size_t i = 0; i < row_count; ++i) {
    if (presence(i) < kMinSidePresence) continue;
    rows.push_back(i);
    if (static_cast<double>(rows.size()) >= limit) break;
  }
  return rows;
}

}  // namespace qv::fieldlens
