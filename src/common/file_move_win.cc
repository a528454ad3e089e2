// Windows: MoveFileExW on wide-character paths, its failures given as the
// errno the C runtime would set.
#include <windows.h>

#include <cerrno>

#include "common/file_move.h"
#include "common/wide_path.h"
#include "common/win_errno.h"

namespace qv {

namespace {

int move_file(const std::string& from, const std::string& to, DWORD flags) {
  const std::optional<std::u16string> wide_from = utf16_path(from);
  const std::optional<std::u16string> wide_to = utf16_path(to);
  if (!wide_from) return ENOENT;  // no file can have such a name
  if (!wide_to) return EINVAL;
  if (MoveFileExW(wide_chars(*wide_from), wide_chars(*wide_to), flags)) return 0;
  return errno_of_windows_error(GetLastError());
}

}  // namespace

// MOVEFILE_REPLACE_EXISTING replaces a file and fails on a folder.
int move_replacing(const std::string& from, const std::string& to) {
  return move_file(from, to, MOVEFILE_REPLACE_EXISTING);
}

// Without flags MoveFileExW never replaces anything.
int move_without_replacing(const std::string& from, const std::string& to) { return move_file(from, to, 0); }

}  // namespace qv
