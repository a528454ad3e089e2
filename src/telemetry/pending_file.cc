/*
 * Decides the pending-events file's fate. pending_file_change matches file entries against waiting
 * keys, while the restore and shutdown rules need only counts.
 */
#include "telemetry/pending_file.h"

namespace qv::telemetry {

PendingFileChange pending_file_change(std::span<const EventKey> on_disk,
                                      const std::unordered_set<EventKey>& waiting) {
  PendingFileChange change;
  for (std::size_t i = 0; i < on_disk.size(); ++i) {
    if (waiting.contains(on_disk[i])) change.kept.push_back(i);
  }
  // Every entry still waits, an empty file included, so the kind stays keep and no positions are
  // returned.
  if (change.kept.size() == on_disk.size()) {
    change.kept.clear();
  } else {
    change.kind = change.kept.empty() ? PendingFileChange::Kind::remove : PendingFileChange::Kind::rewrite;
  }
  return change;
}

PendingFileChange pending_file_at_restore(std::size_t restored) {
  return {restored == 0 ? PendingFileChange::Kind::remove : PendingFileChange::Kind::keep, {}};
}

PendingFileChange pending_file_at_shutdown(std::size_t on_disk, std::size_t waiting) {
  // Waiting events win over any file count: the file is written anew with all of them.
  if (waiting > 0) return {PendingFileChange::Kind::replace, {}};
  return {on_disk > 0 ? PendingFileChange::Kind::remove : PendingFileChange::Kind::keep, {}};
}

}  // namespace qv::telemetry
