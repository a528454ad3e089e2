// Looks at JSON text before Python's json module reads it, to tell where
// reading it the plain way gives what a stricter reader would.
#pragma once

#include <string_view>

namespace qv {

// Whether `text` may hold a float literal too large for a double, which
// json.loads reads as an infinity: an exponent such as 1e999 or -2.5E+309,
// or more than 308 digits before the point. False means json.loads meets
// none in it; true may be wrong (1e308, or "1e999" inside a string literal).
// Text of one byte a character in which ASCII stands for itself: UTF-8 or
// Latin-1.
bool may_hold_overflowing_float(std::string_view text);

// Whether json.loads, given these bytes, decodes them as UTF-8 (with or
// without a byte order mark) rather than as UTF-16 or UTF-32.
bool json_reads_as_utf8(std::string_view bytes);

}  // namespace qv
