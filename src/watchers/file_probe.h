// What the watchers read of a log file without opening it (its modification
// time and size), and the one way they read its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv::watchers {

// st_mtime as the interpreter computes it from whole seconds since the epoch
// and the nanoseconds past them: seconds + nanoseconds * 1e-9.
inline double mtime_seconds(std::int64_t seconds, std::int64_t nanoseconds) {
  return static_cast<double>(seconds) + static_cast<double>(nanoseconds) * 1e-9;
}

// st_mtime as the interpreter computes it on Windows from the two halves of a
// FILETIME, which counts 100 ns ticks since 1601-01-01.
inline double mtime_of_filetime(std::uint32_t high, std::uint32_t low) {
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
  const auto signed_ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
  return mtime_seconds(signed_ticks / kTicksPerSecond - kSecondsFrom1601To1970,
                       signed_ticks % kTicksPerSecond * 100);
}

// Which file a path names, so that a log replaced by another file at the same
// path is told from the same log grown: device and inode number on POSIX,
// volume serial number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The size of a file and which file it is, read together.
struct FileState {
  std::int64_t size = 0;
  FileIdentity identity;
};

// Modification time / size / size and identity of `path` (following links),
// nothing on failure.
std::optional<double> file_mtime(const std::string& path);
std::optional<std::int64_t> file_size(const std::string& path);
std::optional<FileState> file_state(const std::string& path);

// Reads the bytes of `path` from `from` up to `to` (or to the end of the file
// when `to` is empty) into `out`, and the identity of the file read into
// `identity` when given. Returns "" on success, else the failure's text, with
// `out` then empty. A file shorter than `to` gives what it holds.
std::string read_file_range(const std::string& path, std::int64_t from,
                            std::optional<std::int64_t> to, std::string& out,
                            FileIdentity* identity = nullptr);

}  // namespace qv::watchers
