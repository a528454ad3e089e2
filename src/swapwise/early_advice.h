// The two early answers of the sideboard advisor, given before anything is
// scored: too few opponent plays to profile them (the plays gate), and a
// profile that cannot be labelled.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::swapwise {

// The fewest observed plays the advisor profiles an opponent from; a whole number.
inline constexpr long long kDefaultMinOppCards = 4;

// Why the early answer holds no profile, as its summary says it.
inline constexpr std::string_view kTooFewPlaysReason = "too few opponent plays to profile";

// The plays gate, for an opponent profiled from its observed plays (a profile
// handed in skips it): the early answer's one note when `plays` is below
// `min_opp_cards`, written with `min_text` as the number; nullopt when the
// advisor goes on.
std::optional<std::string> plays_gate(long long plays, double min_opp_cards, std::string_view min_text);

// The early answer's note when the profile's speed label is "unknown".
std::string unprofiled_note();

}  // namespace qv::swapwise
