#include "tallyhall/record_file_recovery.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv::tallyhall {

namespace {

// rename() that fails with EEXIST where anything stands at `to`.
int rename_no_replace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;  // else the file system cannot do it in one step
#endif
  struct stat st;
#ifdef _WIN32
  // No links to look past here; MoveFileEx without replace-existing would also do.
  if (::stat(to.c_str(), &st) == 0) {
#else
  if (::lstat(to.c_str(), &st) == 0) {
#endif
    errno = EEXIST;
    return -1;
  }
  if (errno != ENOENT) return -1;
  return std::rename(from.c_str(), to.c_str());
}

std::string failure(const std::string& name, int err, FileError* error) {
  if (error) *error = FileError{err, name};
  return "cannot move the record file aside to " + name + ": " + std::strerror(err);
}

}  // namespace

std::string set_aside(const std::string& path, FileError* error, int numbered_names) {
  const std::string bak = path + ".bak";
  if (std::rename(path.c_str(), bak.c_str()) == 0 || errno == ENOENT) return "";
  int err = errno;
  std::string name = bak;
  for (int n = 1; n <= numbered_names; ++n) {
    name = bak + "." + std::to_string(n);
    if (rename_no_replace(path, name) == 0) return "";
    err = errno;
    if (err == ENOENT) return "";  // gone meanwhile
    if (err != EEXIST) break;
  }
  return failure(name, err, error);
}

RecordFileRead RecordFileRecovery::load(const std::string& path, std::string& bytes) {
  FileError error;
  if (read_whole_file(path, bytes, &error).empty()) return RecordFileRead::kRead;
  bytes.clear();
  if (error.number == ENOENT) return RecordFileRead::kMissing;
  unreadable(path);
  return RecordFileRead::kUnreadable;
}

void RecordFileRecovery::unreadable(const std::string& path) {
  FileError error;
  if (set_aside(path, &error).empty()) {
    kept_.reset();
  } else {
    kept_ = path;
  }
}

std::string RecordFileRecovery::save(const std::string& path, std::string_view content, FileError* error) {
  if (kept_ && *kept_ == path) {
    std::string failed = set_aside(path, error);
    if (!failed.empty()) return failed;
    kept_.reset();
  }
  return write_file_atomically(path, content, error);
}

}  // namespace qv::tallyhall
