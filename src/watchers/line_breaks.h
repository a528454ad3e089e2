// Line breaks of the game client's text log, found in its UTF-8 bytes exactly
// where the interpreter's str.splitlines() would find them in the decoded
// text: LF, CR LF, CR, VT, FF, the separators 1C to 1E, NEL, LINE SEPARATOR
// and PARAGRAPH SEPARATOR. Every one of these is either an ASCII byte or a
// complete UTF-8 sequence, so a decoder (even one replacing invalid bytes)
// always decodes it as itself, and splitting the bytes first and decoding each
// line after gives the same lines as decoding first.
#pragma once

#include <cstddef>
#include <string_view>

namespace qv::watchers {

// One line of a byte buffer: [begin, text_end) is its text, [text_end, end)
// its line break (empty for a last line without one).
struct LineSpan {
  std::size_t begin = 0;
  std::size_t text_end = 0;
  std::size_t end = 0;

  bool has_break() const { return end > text_end; }
};

// The line that starts at `pos` (pos < bytes.size()).
LineSpan line_at(std::string_view bytes, std::size_t pos);

// How many leading bytes of `bytes` form complete lines, i.e. the end of the
// last line break; 0 when there is none. A trailing CR counts as complete: a
// following LF then shows up as an empty line, which no pattern matches.
std::size_t complete_lines_length(std::string_view bytes);

}  // namespace qv::watchers
