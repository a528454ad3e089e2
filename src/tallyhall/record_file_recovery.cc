#include "tallyhall/record_file_recovery.h"

#include <cerrno>

#include "common/file_move.h"

namespace qv::tallyhall {

std::string set_aside(const std::string& path, FileError* error, int numbered_names) {
  const std::string bak = path + ".bak";
  int err = move_replacing(path, bak);
  if (err == 0 || err == ENOENT) return "";
  std::string name = bak;
  for (int n = 1; n <= numbered_names; ++n) {
    name = bak + "." + std::to_string(n);
    err = move_without_replacing(path, name);
    if (err == 0 || err == ENOENT) return "";  // moved, or gone meanwhile
    if (err != EEXIST) break;
  }
  return file_failure("cannot move the record file aside to", name, err, error);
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
