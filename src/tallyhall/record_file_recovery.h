// Recovery of the game record file: a record file the store cannot read is
// taken for no log and never written over. It is moved aside to "<file>.bak"
// (replacing an older file of that name), else to the first free name among
// "<file>.bak.1", "<file>.bak.2", ...; while it cannot be moved at all it
// stays where it is and every save fails instead of replacing it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/atomic_file.h"

namespace qv::tallyhall {

// The numbered names tried, "<file>.bak.1" to "<file>.bak.<this>".
inline constexpr int kSetAsideNames = 100;

// Moves the file at `path` out of the way, as the header says, without ever
// replacing anything but an older "<path>.bak" file (or empty directory).
// Returns "" when nothing is left at `path`: moved, or gone already. Else
// returns the failure of the last name tried, with `error` telling the errno
// and that name; the file then stays at `path`. A numbered name that is taken
// leads to the next one; any other failure ends the search.
std::string set_aside(const std::string& path, FileError* error, int numbered_names = kSetAsideNames);

enum class RecordFileRead {
  kMissing,     // nothing at the path: an empty log
  kRead,        // the file's bytes were read
  kUnreadable,  // not a regular file, or opening or reading it failed
};

// The record file of one store across its load and its saves. Not
// thread-safe: the store's lock serialises saves, and the load comes before
// the store is shared.
class RecordFileRecovery {
 public:
  // Reads the whole record file at `path` into `bytes`. An unreadable file
  // is set aside before this returns (see unreadable()); `bytes` is then
  // empty. Never opens anything but a regular file, so a pipe at `path`
  // cannot stall the load.
  RecordFileRead load(const std::string& path, std::string& bytes);

  // The file read from `path` holds no log (it is not JSON the store can
  // parse): it is set aside, or, when that fails, kept from being written over.
  void unreadable(const std::string& path);

  // Writes `content` to `path` atomically (common/atomic_file.h). When an
  // unreadable file at `path` could not be set aside, it is tried again
  // first; should that fail once more, nothing is written and its failure is
  // returned, with `error` set. Returns "" on success.
  std::string save(const std::string& path, std::string_view content, FileError* error);

 private:
  std::optional<std::string> kept_;  // the path of an unreadable file that is still in place
};

}  // namespace qv::tallyhall
