// The text log's tail between polls: which file is being read, how far its
// bytes have been read, and the last line the game client is still writing.
// That line is kept here, so that each poll reads only the bytes written since
// the last one, while the read position the watcher shows stays at the line's
// start until its line end arrives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "watchers/file_probe.h"

namespace qv::watchers {

class TextLogTail {
 public:
  // What to do in a poll of the log at `path`, whose shown read position is
  // `offset`, now that its state reads `now`.
  struct Plan {
    bool restart = false;                // read the file from its start: shown position 0
    std::optional<std::int64_t> read_from;  // where the new bytes begin; nothing: none came
  };

  // The shown read position was set to `offset` in the file at `path`
  // (identity `identity`), with nothing of the file kept.
  void restart(const std::string& path, std::int64_t offset, const FileIdentity& identity);

  // A log replaced by another file, or found shorter than what was read,
  // restarts at 0. A shown position that is not the one this tail set last
  // (changed from outside) drops the kept line and reads from that position.
  Plan plan(const std::string& path, std::int64_t offset, const FileState& now);

  // Takes the bytes read from plan().read_from on. Returns the complete lines
  // now at hand (the kept line first), leaving a last line without its line
  // end kept for the next poll; shown_offset() is then the position after them.
  std::string take(std::string_view read);

  std::int64_t shown_offset() const { return kept_from_; }

 private:
  std::string path_;                  // "" before any read
  FileIdentity identity_;
  std::int64_t kept_from_ = -1;       // where `kept_` starts, and the shown position
  std::string kept_;                  // a last line without its line end
};

}  // namespace qv::watchers
