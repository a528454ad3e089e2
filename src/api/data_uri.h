// Data URIs: how images reach the pages, as "data:<mime>;base64,<bytes>"
// text instead of file paths the web view could not follow.
#pragma once

#include <string>
#include <string_view>

namespace qv::api {

// The standard Base64 text of `bytes` (RFC 4648 alphabet, "=" padding, no
// line breaks), as Python's base64.b64encode gives it.
std::string base64(std::string_view bytes);

// "data:" + mime + ";base64," + base64(bytes).
std::string data_uri(std::string_view mime, std::string_view bytes);

}  // namespace qv::api
