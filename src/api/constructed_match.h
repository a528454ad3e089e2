// A constructed match as the sideboard suggestion tells it: a main deck big
// enough to be a constructed list, and the format that the game client's
// window title names. The caller adds up the deck's counts and lower-cases
// the texts with the interpreter's own int() and str.lower(); what they mean
// is decided here.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::api {

// A main deck of this many cards or more is a constructed deck (a 60-card
// list with a few cards not yet seen still counts).
inline constexpr long long kConstructedMainCards = 55;

// Whether a main deck holding `main_cards` cards (the sum of its rows'
// counts, which may be negative) is a constructed deck.
bool is_constructed_main(long long main_cards);

// The position of the first format whose name occurs anywhere in the window
// title, or nullopt when the title names none of them. Every text is UTF-8
// and already lower-cased, so the test ignores case; an empty name occurs in
// every title.
std::optional<std::size_t> format_named_in_title(std::string_view lowered_title,
                                                 std::span<const std::string> lowered_formats);

}  // namespace qv::api
