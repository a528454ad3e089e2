// Data URIs: how images reach the pages, as "data:<mime>;base64,<bytes>"
// text instead of file paths the web view could not follow.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::api {

// The standard Base64 text of `bytes` (RFC 4648 alphabet, "=" padding, no
// line breaks), as Python's base64.b64encode gives it.
std::string base64(std::string_view bytes);

// "data:" + mime + ";base64," + base64(bytes).
std::string data_uri(std::string_view mime, std::string_view bytes);

// The same texts written into a buffer the caller sized: base64_size and
// data_uri_size characters, from `out` on; each returns the end of what it
// wrote. For a text made straight in its final home, with no copy between.
std::size_t base64_size(std::size_t byte_count);
char* write_base64(std::string_view bytes, char* out);
std::size_t data_uri_size(std::string_view mime, std::size_t byte_count);
char* write_data_uri(std::string_view mime, std::string_view bytes, char* out);

// The whole regular file at `file_name` into `bytes`; false when nothing
// readable is there, as for file_data_uri.
bool read_art_file(const std::string& file_name, std::string& bytes);

// The data URI of the whole regular file at `file_name` (UTF-8, or the file
// system's bytes), or "" when nothing readable is there: no file, a folder
// or pipe, a read error, or a name holding a NUL byte, which names no file.
std::string file_data_uri(const std::string& file_name, std::string_view mime);

}  // namespace qv::api
