// The opponent label of constructed sideboard advice: the recognised
// archetype's name with how sure the recognition is, in whole per cent,
// e.g. "Izzet Prowess (57%)".
#pragma once

#include <string>
#include <string_view>

namespace qv::api {

// `name` (UTF-8), " (", the confidence (a fraction, finite) times 100 rounded
// to the nearest whole number as Python's round() does, then "%)". The
// product is the double one, so 0.57 gives 57 and 0.565, whose product lies
// just under 56.5, gives 56.
std::string opponent_label(std::string_view name, double confidence);

}  // namespace qv::api
