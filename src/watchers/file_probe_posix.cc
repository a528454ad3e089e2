// POSIX: stat, and positional reads of a descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "watchers/byte_range_reading.h"
#include "watchers/file_probe.h"

namespace qv::watchers {
namespace {

// POSIX identity is the device and inode: a file renamed onto the path gets a different pair,
// while a file that grows keeps its own.
FileIdentity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<double> file_mtime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  // Uses the nanosecond field as well as the seconds, so the result matches the interpreter's
  // fractional st_mtime.
  return mtime_seconds(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

std::optional<std::int64_t> file_size(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

// Size and identity come from one stat call, so both describe the same file even if the path is
// replaced right after.
std::optional<FileState> file_state(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileState{static_cast<std::int64_t>(st.st_size), identity_of(st)};
}

namespace {

std::string errno_text(int err) { return std::string("[Errno ") + std::to_string(err) + "] " + std::strerror(err); }

}  // namespace

std::string read_file_range(const std::string& path, std::int64_t from,
                            std::optional<std::int64_t> to, std::string& out, FileIdentity* identity) {
  out.clear();
  auto failed_open = [&](int err) { return errno_text(err) + ": '" + path + "'"; };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed_open(errno);
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {  // opens here, but the interpreter's open() refuses it
    close(fd);
    return failed_open(EISDIR);
  }
  int read_error = 0;
  // Retries reads interrupted by a signal. On any other failure it saves errno into read_error and
  // returns -1.
  auto read_at = [&](char* buffer, std::size_t count, std::int64_t offset) -> std::int64_t {
    for (;;) {
      const ssize_t got = pread(fd, buffer, count, offset);
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      read_error = errno;
      return -1;
    }
  };
  // The identity comes from fstat on the open descriptor, so it names the file whose bytes are
  // read, not whatever the path points to later.
  if (known && identity) *identity = identity_of(st);
  // Left empty when fstat failed, so read_byte_range then has no size to go by.
  const std::optional<std::int64_t> size_now = known ? std::optional<std::int64_t>(st.st_size) : std::nullopt;
  std::string error;
  // The error text is built only when read_byte_range reports failure, using the errno that
  // read_at saved.
  if (!read_byte_range(read_at, from, to, size_now, out)) error = errno_text(read_error);
  close(fd);
  return error;
}

}  // namespace qv::watchers
