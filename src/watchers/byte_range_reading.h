// Reading a byte range of an open file that its writer may still be growing:
// the length expected at the start is read first, then, when reading to the
// end, whatever the file gained meanwhile. Shared by the platforms' file
// probes, which supply the positional read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv::watchers {

// Reads from `from` up to `to` (to the end when `to` is empty, expecting
// `size_now` bytes in all when known) into `out` through `read_at(buffer,
// count, offset)`, which returns the bytes it read, 0 at the end of the file,
// or a negative number on failure. Returns false on failure, with `out` then
// empty; a file shorter than `to` gives what it holds.
template <class ReadAt>
bool read_byte_range(ReadAt read_at, std::int64_t from, std::optional<std::int64_t> to,
                     std::optional<std::int64_t> size_now, std::string& out) {
  std::int64_t expected = 0;
  if (to) {
    expected = *to - from;
  } else if (size_now) {
    expected = *size_now - from;
  }
  if (expected < 0) expected = 0;
  // Reading to the end, room for what the writer may add meanwhile and for
  // the read that finds the end, so the bytes read are not moved to grow.
  constexpr std::size_t kGrowth = 1 << 16;
  std::size_t filled = 0;
  out.resize(static_cast<std::size_t>(expected) + (to ? 0 : kGrowth));
  for (;;) {
    if (filled == out.size()) {
      if (to) break;
      out.resize(out.size() + kGrowth);
    }
    const std::int64_t got = read_at(out.data() + filled, out.size() - filled, from + static_cast<std::int64_t>(filled));
    if (got < 0) {
      out.clear();
      return false;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  out.resize(filled);
  return true;
}

}  // namespace qv::watchers
