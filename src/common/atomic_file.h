// Whole-file writes and reads of user data: the new content goes to
// "<file>.tmp" and replaces the file in one rename, so a crash leaves either
// the old or the new file, never a torn one; only regular files are read, so
// a pipe or a device in a data file's place cannot stall the reader.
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

// Writes `content` to `path` through "<path>.tmp" and an atomic replace, then
// flushes the directory so that the replace itself survives a power loss.
// Returns "" on success, else a description of the failure, with `error`,
// when given, telling the errno and the file. A failure before the replace
// leaves the file at `path` as it was and removes the temporary file; a
// failure to flush the directory comes after the replace, so the file then
// already holds `content`. A file system that cannot flush directories
// (EINVAL, ENOTSUP) or a directory that cannot be opened for it is no failure.
std::string write_file_atomically(const std::string& path, std::string_view content, FileError* error = nullptr);

// Reads a whole regular file into `out`. Returns "" on success, else the
// failure, with `error`, when given, telling the errno and the file: ENOENT
// when nothing is at `path`, EISDIR for a directory and EINVAL for any other
// kind of file (a pipe, a device, a socket), which is never opened.
std::string read_whole_file(const std::string& path, std::string& out, FileError* error = nullptr);

}  // namespace qv
