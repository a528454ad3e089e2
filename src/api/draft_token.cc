/*
 * Accepts a token only when its length fits and each byte lies in explicit ASCII ranges, so no
 * byte above 0x7F passes.
 */
#include "api/draft_token.h"

namespace qv::api {

bool is_plain_draft_token(std::string_view token) {
  if (token.empty() || token.size() > kMaxDraftTokenLength) return false;
  for (char c : token) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!plain) return false;
  }
  return true;
}

}  // namespace qv::api
