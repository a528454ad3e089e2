/*
 * Answers a log file's modification time and size through stat, and reads a byte range of it with
 * pread. Failures come back as text in the shape of the interpreter's error messages, for example
 * "[Errno 2] No such file or directory: 'path'".
 */
#include "watchers/file_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qv::watchers {

std::optional<double> file_mtime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return stat_mtime(st);
}

std::optional<std::int64_t> file_size(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

namespace {

std::string errno_text(int err) { return std::string("[Errno ") + std::to_string(err) + "] " + std::strerror(err); }

}  // namespace

std::string read_file_range(const std::string& path, std::int64_t from,
                            std::optional<std::int64_t> to, std::string& out) {
  out.clear();
  // A failed open also names the quoted path; a failed read gives only the errno text.
  auto failed_open = [&](int err) { return errno_text(err) + ": '" + path + "'"; };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed_open(errno);
  struct stat st;
  const bool known = fstat(fd, &st) == 0;
  if (known && S_ISDIR(st.st_mode)) {  // opens here, but the interpreter's open() refuses it
    close(fd);
    return failed_open(EISDIR);
  }
  // Read straight into the result: the expected length first, then whatever
  // the file gained meanwhile (only when reading to its end).
  std::int64_t expected = 0;
  // The expected length is to - from, or the current size - from when reading to the end. For
  // example, from 8 to 20 expects 12, while from 12 on a 10-byte file gives -2, which is clamped
  // to 0.
  if (to) {
    expected = *to - from;
  } else if (known) {
    expected = st.st_size - from;
  }
  if (expected < 0) expected = 0;
  std::string error;
  std::size_t filled = 0;
  out.resize(static_cast<std::size_t>(expected));
  for (;;) {
    // Once the buffer is full, a bounded read stops. A read to the end grows the buffer by 65536
    // bytes and keeps going until pread returns 0, which picks up bytes appended during the read.
    if (filled == out.size()) {
      if (to) break;
      out.resize(out.size() + (1 << 16));
    }
    // pread reads at an explicit offset, from + filled, and never moves a shared file position.
    ssize_t got = pread(fd, out.data() + filled, out.size() - filled, from + static_cast<std::int64_t>(filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno_text(errno);
      // Dropping what was already read leaves `out` empty on failure, as the header promises.
      filled = 0;
      break;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  // Trims the buffer to the bytes actually read. A 10-byte file read from 8 to 20 expects 12
  // bytes, gets 2, and returns "89".
  out.resize(filled);
  close(fd);
  return error;
}

}  // namespace qv::watchers
