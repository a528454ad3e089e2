// Whole-file writes of user data: the new content goes to "<file>.tmp" and
// replaces the file in one rename, so a crash leaves either the old or the new
// file, never a torn one.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Writes `content` to `path` through "<path>.tmp" and an atomic replace.
// Returns "" on success, else a description of the failure; on failure the
// file at `path` is left as it was and the temporary file is removed.
std::string write_file_atomically(const std::string& path, std::string_view content);

// Reads a whole file into `out`. Returns "" on success, else the failure.
std::string read_whole_file(const std::string& path, std::string& out);

}  // namespace qv
