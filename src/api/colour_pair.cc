/*
 * Reorders a pair's letters by a stable sort keyed on each letter's position in WUBRG, leaving any
 * text outside those letters untouched.
 */
#include "api/colour_pair.h"

#include <algorithm>

namespace qv::api {

namespace {
constexpr std::string_view kWubrg = "WUBRG";
}

std::string in_wubrg_order(std::string_view pair) {
  std::string ordered(pair);
  if (ordered.find_first_not_of(kWubrg) != std::string::npos) return ordered;
  std::stable_sort(ordered.begin(), ordered.end(), [](char a, char b) { return kWubrg.find(a) < kWubrg.find(b); });
  return ordered;
}

}  // namespace qv::api
