// A colour pair as the ratings tables key it: the colour letters in WUBRG
// order ("WG", not "GW"), the spelling the deck builder looks its per-pair
// tables up by, whatever order an archetype list writes the pair in.
#pragma once

#include <string>
#include <string_view>

namespace qv::api {

// The letters of `pair` in W, U, B, R, G order when it is made of those
// letters alone (upper case); any other text, the empty text included, comes
// back as it was: it names no colours this ordering could mend.
std::string in_wubrg_order(std::string_view pair);

}  // namespace qv::api
