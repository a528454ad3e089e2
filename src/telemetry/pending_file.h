// The pending-events file between two runs: which events it must still hold.
// A shutdown writes every event still in memory (or removes a file of ours
// when none is); a start puts the file's events back in the buffer and keeps
// the file, unless it held none. The file keeps every event it was written or
// restored with until that event has left memory, sent or dropped by the
// buffer's cap, so a process that dies meanwhile loses none; once some have
// left, it shrinks to the ones still waiting, in its own order, and it goes
// when none is left. Events are known by their identity only (EventKey):
// restored entries are kept as they stand, with or without an id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

namespace qv::telemetry {

// One event's identity while the caller keeps it alive.
using EventKey = std::uintptr_t;

struct PendingFileChange {
  enum class Kind {
    keep,     // the file holds exactly what still waits (or there is no file)
    rewrite,  // write the file anew with `kept`
    remove,   // nothing it held waits any more
    replace,  // write the file anew with every event still waiting
  };
  Kind kind = Kind::keep;
  // For a rewrite: positions in the file's list of the events it keeps, in order.
  std::vector<std::size_t> kept;
};

// What the file, holding `on_disk` in its order (empty: no file of ours),
// becomes when only the events in `waiting` are still in memory (buffered or
// in an upload under way).
PendingFileChange pending_file_change(std::span<const EventKey> on_disk,
                                      const std::unordered_set<EventKey>& waiting);

// What the file becomes at a start, once its `restored` events are back in
// the buffer: it stays until they are sent, unless it held none.
PendingFileChange pending_file_at_restore(std::size_t restored);

// What the file, holding `on_disk` events of ours (0: no file of ours),
// becomes at a shutdown that leaves `waiting` events in memory: it is replaced
// with them (the batches under way first, then the buffer), or, with none
// waiting, it goes, since it would only bring sent events back.
PendingFileChange pending_file_at_shutdown(std::size_t on_disk, std::size_t waiting);

}  // namespace qv::telemetry
