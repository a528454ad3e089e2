/*
 * Turns str, bytes and path-like values into file-system bytes through PyOS_FSPath and the
 * file-system encoding, and raises OSError from a stored errno. nameable_path_bytes calls
 * path_bytes with NULs kept, so that it can answer nothing where path_bytes would raise.
 */
#include "common/python/os_files.h"

#include <cerrno>

#include "common/python/new_reference.h"

namespace py = pybind11;

namespace qv {

std::string path_bytes(py::handle path, NulInPath nul) {
  py::object name = steal_or_throw(PyOS_FSPath(path.ptr()));
  // PyOS_FSPath gives a str or bytes (a subclass of either included).
  py::bytes bytes = PyUnicode_Check(name.ptr()) ? steal_or_throw<py::bytes>(PyUnicode_EncodeFSDefault(name.ptr()))
                                                : py::reinterpret_borrow<py::bytes>(name);
  // Copied by size, so a NUL inside the bytes is kept rather than ending the string, and the check
  // below can see it.
  std::string out(PyBytes_AS_STRING(bytes.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())));
  if (nul == NulInPath::refused && out.find('\0') != std::string::npos) throw py::value_error("embedded null byte");
  return out;
}

std::optional<std::string> nameable_path_bytes(py::handle path) {
  std::string bytes = path_bytes(path, NulInPath::kept);
  if (bytes.find('\0') != std::string::npos) return std::nullopt;
  return bytes;
}

void raise_file_error(const FileError& error) {
  errno = error.number;
  PyErr_SetFromErrnoWithFilename(PyExc_OSError, error.file.c_str());
  throw py::error_already_set();
}

}  // namespace qv
