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

// The data URI of the whole regular file at `file_name` (UTF-8, or the file
// system's bytes), or "" when nothing readable is there: no file, a folder
// or pipe, a read error, or a name holding a NUL byte, which names no file.
std::string file_data_uri(const std::string& file_name, std::string_view mime);

}  // namespace qv::api
