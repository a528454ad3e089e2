// The stretch of the text log that the start-up replay scans: the log's last
// bytes, up to kReplayWindowBytes, read at once. The window ends where the
// log ended when its size was read; a last line the game client is still
// writing is left out of it, so that the tail loop reads that line whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv::watchers {

// The most bytes the replay reads back from the end of the text log.
inline constexpr std::int64_t kReplayWindowBytes = 16000000;

// Where the window of a log of `size` bytes starts: kReplayWindowBytes
// before its end, or at the log's start when the log is smaller.
std::int64_t replay_window_start(std::int64_t size);

// How many leading bytes of `window`, read from `start`, the replay scans.
// A last line without its line end is cut off when the window shows where
// it starts (after a line end in the window, or at the start of the log);
// a window that is one unfinished line from inside the log is scanned whole.
std::size_t replay_window_length(std::string_view window, std::int64_t start);

}  // namespace qv::watchers
