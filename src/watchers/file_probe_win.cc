// Windows: wide-character paths, GetFileAttributesExW, and positional reads of
// a handle that shares reading, writing and deleting, so the game client,
// which holds its logs open for writing, can go on writing, renaming and
// deleting them while they are read.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "common/wide_path.h"
#include "common/win_errno.h"
#include "watchers/byte_range_reading.h"
#include "watchers/file_probe.h"

namespace qv::watchers {
namespace {

struct FileFacts {
  double mtime = 0;
  std::int64_t size = 0;

  FileFacts(const FILETIME& modified, DWORD size_high, DWORD size_low)
      : mtime(mtime_of_filetime(modified.dwHighDateTime, modified.dwLowDateTime)),
        size(static_cast<std::int64_t>((static_cast<std::uint64_t>(size_high) << 32) | size_low)) {}
};

// What the file `units` names (a link or junction followed to its target)
// holds about itself, read through a handle that opens only its attributes
// and shares everything, so the game client's own handle is never in the way.
std::optional<BY_HANDLE_FILE_INFORMATION> file_information(const std::u16string& units) {
  HANDLE target = CreateFileW(wide_chars(units), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(target, &info);
  CloseHandle(target);
  if (!known) return std::nullopt;
  return info;
}

// What os.stat reads of `path`: a link or junction is followed to its target.
std::optional<FileFacts> file_facts(const std::string& path) {
  const std::optional<std::u16string> units = utf16_path(path);
  if (!units) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(wide_chars(*units), GetFileExInfoStandard, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    const std::optional<BY_HANDLE_FILE_INFORMATION> info = file_information(*units);
    if (!info) return std::nullopt;
    return FileFacts(info->ftLastWriteTime, info->nFileSizeHigh, info->nFileSizeLow);
  }
  return FileFacts(data.ftLastWriteTime, data.nFileSizeHigh, data.nFileSizeLow);
}

FileIdentity identity_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::string errno_text(int err) { return std::string("[Errno ") + std::to_string(err) + "] " + std::strerror(err); }

// The path as the interpreter's messages quote it: its repr doubles backslashes.
std::string quoted(const std::string& path) {
  std::string text = "'";
  for (char c : path) {
    if (c == '\\') text += '\\';
    text += c;
  }
  return text + "'";
}

}  // namespace

std::optional<double> file_mtime(const std::string& path) {
  const std::optional<FileFacts> facts = file_facts(path);
  if (!facts) return std::nullopt;
  return facts->mtime;
}

std::optional<std::int64_t> file_size(const std::string& path) {
  const std::optional<FileFacts> facts = file_facts(path);
  if (!facts) return std::nullopt;
  return facts->size;
}

std::optional<FileState> file_state(const std::string& path) {
  const std::optional<std::u16string> units = utf16_path(path);
  if (!units) return std::nullopt;
  const std::optional<BY_HANDLE_FILE_INFORMATION> info = file_information(*units);
  if (!info) return std::nullopt;
  return FileState{FileFacts(info->ftLastWriteTime, info->nFileSizeHigh, info->nFileSizeLow).size, identity_of(*info)};
}

std::string read_file_range(const std::string& path, std::int64_t from,
                            std::optional<std::int64_t> to, std::string& out, FileIdentity* identity) {
  out.clear();
  auto failed_open = [&](DWORD code) { return errno_text(errno_of_windows_error(code)) + ": " + quoted(path); };
  const std::optional<std::u16string> units = utf16_path(path);
  if (!units) return failed_open(ERROR_INVALID_NAME);
  // A directory fails here with "access denied", as the interpreter's open() does.
  HANDLE file = CreateFileW(wide_chars(*units), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failed_open(GetLastError());
  if (identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info)) *identity = identity_of(info);
  }
  LARGE_INTEGER size;
  const std::optional<std::int64_t> size_now =
      GetFileSizeEx(file, &size) ? std::optional<std::int64_t>(size.QuadPart) : std::nullopt;
  DWORD read_error = 0;
  auto read_at = [&](char* buffer, std::size_t count, std::int64_t offset) -> std::int64_t {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    const DWORD asked = count < (1u << 30) ? static_cast<DWORD>(count) : (1u << 30);
    DWORD got = 0;
    if (ReadFile(file, buffer, asked, &got, &at)) return got;
    const DWORD code = GetLastError();
    if (code == ERROR_HANDLE_EOF) return 0;
    read_error = code;
    return -1;
  };
  std::string error;
  if (!read_byte_range(read_at, from, to, size_now, out)) error = errno_text(errno_of_windows_error(read_error));
  CloseHandle(file);
  return error;
}

}  // namespace qv::watchers
