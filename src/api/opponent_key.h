// The opponent key: how an opponent's name is filed in the player-history
// cache, so that "  Ann Smith " and "ann smith" find the same history.
#pragma once

#include <string>
#include <string_view>

namespace qv::api {

// The key of a name that is already stripped and lower-cased (the caller
// does that with the interpreter's own str.strip() and str.lower()): every
// character other than "a"-"z", "0"-"9", "_" and "-" becomes one "_". The
// name is UTF-8; a character of several bytes still gives one "_".
std::string opponent_key(std::string_view lowered_name);

}  // namespace qv::api
