// POSIX: open, write, fsync, rename, and a flush of the directory.
#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qv {

namespace {

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Flushes the directory entry a rename changed. Returns "" on success and
// where the directory cannot be flushed at all.
std::string flush_directory(const std::string& path, FileError* error) {
  const std::string dir = directory_of(path);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "";  // a directory we may write but not read: the file is in place all the same
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (err == 0 || err == EINVAL || err == ENOTSUP) return "";
  return file_failure("cannot flush", dir, err, error);
}

}  // namespace

std::string write_file_atomically(const std::string& path, std::string_view content, FileError* error) {
  const std::string tmp = path + ".tmp";
  auto failure = [&](const char* what, const std::string& file, int err) { return file_failure(what, file, err, error); };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failure("cannot open", tmp, errno);
  const char* data = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return failure("cannot write", tmp, err);
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  // The data must be on disk before the rename makes it the file.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failure("cannot flush", tmp, err);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failure("cannot replace", path, err);
  }
  return flush_directory(path, error);
}

std::string read_whole_file(const std::string& path, std::string& out, FileError* error) {
  out.clear();
  // Looked at before it is opened: opening a pipe for reading waits for a writer.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return file_failure("cannot open", path, errno, error);
  if (!S_ISREG(st.st_mode)) return file_failure("cannot read", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, error);
  // O_NONBLOCK: should a pipe take the file's place after the look, opening it
  // still returns at once, and the second look turns it away.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return file_failure("cannot open", path, errno, error);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return file_failure("cannot read", path, EINVAL, error);
  }
  // Sized by the file, so one read takes it whole; a file that grew since is read on to its end.
  out.resize(static_cast<size_t>(st.st_size) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() * 2);
    ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      out.resize(filled);
      return file_failure("cannot read", path, err, error);
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  out.resize(filled);
  ::close(fd);
  return "";
}

}  // namespace qv
