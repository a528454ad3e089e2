/*
 * Builds the key pattern's {1,64} quantifier from kHistoryKeyMaxChars.
 */
#include "api/history_cache.h"

namespace qv::api {

std::string history_key_pattern() {
  return R"(^[a-z0-9_\-]{1,)" + std::to_string(kHistoryKeyMaxChars) + "}$";
}

}  // namespace qv::api
