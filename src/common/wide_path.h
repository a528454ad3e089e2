// The UTF-16 text of a Windows path from the file-system bytes the interpreter
// makes of it (os.fsencode: UTF-8, a lone surrogate written as its own
// three-byte sequence), and back, so every name Windows can hold, even one
// with an unpaired surrogate, survives the round trip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The UTF-16 code units of `bytes`, or nothing when they are not such UTF-8
// (a byte that starts no sequence, a cut sequence, an overlong form or a code
// point past U+10FFFF): no file can be named by them.
std::optional<std::u16string> utf16_path(std::string_view bytes);

// The file-system bytes of UTF-16 `units`; never fails.
std::string utf8_path(std::u16string_view units);

#ifdef _WIN32
// The units as the wide-character Windows calls take them.
inline const wchar_t* wide_chars(const std::u16string& units) { return reinterpret_cast<const wchar_t*>(units.c_str()); }
#endif

}  // namespace qv
