/*
 * Decides constructed matches: a main deck of at least 55 cards, and a linear scan returning the
 * first listed format found as a substring of the title.
 */
#include "api/constructed_match.h"

namespace qv::api {

bool is_constructed_main(long long main_cards) { return main_cards >= kConstructedMainCards; }

std::optional<std::size_t> format_named_in_title(std::string_view lowered_title,
                                                 std::span<const std::string> lowered_formats) {
  for (std::size_t i = 0; i < lowered_formats.size(); ++i)
    if (lowered_title.find(lowered_formats[i]) != std::string_view::npos) return i;
  return std::nullopt;
}

}  // namespace qv::api
