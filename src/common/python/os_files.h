// Files named and failed as Python's os functions name and fail them: the
// bytes of a path as os.fsencode gives them, and the OSError a failed file
// operation raises.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "common/atomic_file.h"

namespace qv {

// Whether a path holding a NUL is refused, as the os functions refuse it (cut
// at the NUL it would name another file), or its bytes are given as they are.
// Every path opened, written, renamed or removed is refused; a path kept is
// one never handed to the file system as it stands (an address made of it).
enum class NulInPath { refused, kept };

// os.fsencode(path): the file-system bytes of a str, bytes or path-like
// object; TypeError for any other value. With NulInPath::refused a NUL in the
// bytes raises ValueError "embedded null byte".
std::string path_bytes(pybind11::handle path, NulInPath nul = NulInPath::refused);

// The bytes of a path that can name a file, or nothing for one holding a NUL,
// which names none: os.path.exists answers False for it without asking the
// file system. TypeError as path_bytes.
std::optional<std::string> nameable_path_bytes(pybind11::handle path);

// Raises the OSError subclass the interpreter raises for `error`'s errno,
// naming its file.
[[noreturn]] void raise_file_error(const FileError& error);

}  // namespace qv
