// Whole-file writes of user data: the new content goes to "<file>.tmp" and
// replaces the file in one rename, so a crash leaves either the old or the new
// file, never a torn one.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// What failed in a file operation, for callers that raise the OSError the
// interpreter would: the errno and the file the failing call named.
struct FileError {
  int number = 0;
  std::string file;
};

// The description a failed file operation returns, "<what> <file>: <the
// errno's text>"; records the errno and the file in `error` when given.
std::string file_failure(const char* what, const std::string& file, int err, FileError* error = nullptr);

// Writes `content` to `path` through "<path>.tmp" and an atomic replace.
// Returns "" on success, else a description of the failure; on failure the
// file at `path` is left as it was, the temporary file is removed and `error`,
// when given, tells the errno and the file.
std::string write_file_atomically(const std::string& path, std::string_view content, FileError* error = nullptr);

// Reads a whole file into `out`. Returns "" on success, else the failure;
// `error`, when given, then tells the errno and the file.
std::string read_whole_file(const std::string& path, std::string& out, FileError* error = nullptr);

}  // namespace qv
