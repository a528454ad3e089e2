// Draft tokens: the names under which the draft store keeps past drafts. A
// token comes from a page and the store may use it to name a file, so only a
// plain token is ever handed on.
#pragma once

#include <string_view>

namespace qv::api {

// The longest token handed to the draft store.
inline constexpr size_t kMaxDraftTokenLength = 128;

// Whether `token` is 1 to 128 characters, each an ASCII letter, a digit, "-"
// or "_": nothing that could name a path, a parent folder or a drive.
bool is_plain_draft_token(std::string_view token);

}  // namespace qv::api
