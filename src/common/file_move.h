// Moving a file or folder to another name in the same folder, with or without
// leave to replace what stands at the new name. Paths are UTF-8 on every
// platform.
#pragma once

#include <string>

namespace qv {

// Moves `from` to `to`, replacing a file at `to` (on POSIX also an empty
// folder when `from` is a folder); a file never replaces a folder. Returns 0
// on success, else the errno: ENOENT when nothing is at `from`.
int move_replacing(const std::string& from, const std::string& to);

// Moves `from` to `to` only while nothing at all stands at `to`. Returns 0 on
// success, else the errno: EEXIST when `to` is taken, ENOENT when nothing is
// at `from`.
int move_without_replacing(const std::string& from, const std::string& to);

}  // namespace qv
