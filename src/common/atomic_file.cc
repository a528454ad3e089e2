/*
 * Builds the failure text every file operation returns, and records the errno and file.
 */
#include "common/atomic_file.h"

#include <cstring>

namespace qv {

std::string file_failure(const char* what, const std::string& file, int err, FileError* error) {
  if (error) *error = FileError{err, file};
  return std::string(what) + " " + file + ": " + std::strerror(err);
}

}  // namespace qv
