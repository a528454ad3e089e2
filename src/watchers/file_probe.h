// What the watchers read of a log file without opening it (its modification
// time and size), and the one way they read its bytes.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qv::watchers {

// st_mtime as the interpreter computes it: seconds + nanoseconds * 1e-9.
inline double stat_mtime(const struct stat& st) {
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
}

// Modification time / size of `path` (following links), nothing on failure.
std::optional<double> file_mtime(const std::string& path);
std::optional<std::int64_t> file_size(const std::string& path);

// Reads the bytes of `path` from `from` up to `to` (or to the end of the file
// when `to` is empty) into `out`. Returns "" on success, else the failure's
// text, with `out` then empty. A file shorter than `to` gives what it holds.
std::string read_file_range(const std::string& path, std::int64_t from,
                            std::optional<std::int64_t> to, std::string& out);

}  // namespace qv::watchers
