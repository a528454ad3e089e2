// Windows: wide-character paths, a write-through replace, and reads that
// never stand in the way of a writer, a renamer or a deleter.
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "common/atomic_file.h"
#include "common/wide_path.h"
#include "common/win_errno.h"

namespace qv {

namespace {

// The largest single WriteFile request.
constexpr DWORD kMaxChunk = 1u << 30;

}  // namespace

std::string write_file_atomically(const std::string& path, std::string_view content, FileError* error) {
  const std::string tmp = path + ".tmp";
  auto failure = [&](const char* what, const std::string& file, int err) { return file_failure(what, file, err, error); };
  const std::optional<std::u16string> wide_tmp = utf16_path(tmp);
  const std::optional<std::u16string> wide_path = utf16_path(path);
  // A path that cannot be made into UTF-16 fails before anything is created, and is reported as
  // ENOENT on the temporary file.
  if (!wide_tmp || !wide_path) return failure("cannot open", tmp, ENOENT);
  // CREATE_ALWAYS truncates a temporary file left by an earlier attempt, and FILE_SHARE_READ still
  // lets readers open it while it is written.
  HANDLE file = CreateFileW(wide_chars(*wide_tmp), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return failure("cannot open", tmp, errno_of_windows_error(GetLastError()));
  // Handles every failure while the handle is open: it closes the handle and deletes the temporary
  // file, so the file at `path` stays as it was.
  auto give_up = [&](const char* what, DWORD code) {
    CloseHandle(file);
    DeleteFileW(wide_chars(*wide_tmp));
    return failure(what, tmp, errno_of_windows_error(code));
  };
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    DWORD written = 0;
    // WriteFile takes a DWORD count, so each request is capped: 3 GiB of content goes out as three
    // 1 GiB writes, or more when a write comes up short.
    const DWORD chunk = left < kMaxChunk ? static_cast<DWORD>(left) : kMaxChunk;
    if (!WriteFile(file, data, chunk, &written, nullptr)) return give_up("cannot write", GetLastError());
    data += written;
    left -= written;
  }
  // The data must be on disk before the replace makes it the file.
  if (!FlushFileBuffers(file)) return give_up("cannot flush", GetLastError());
  // Closed apart from give_up, which would close the handle a second time; the temporary file is
  // still removed.
  if (!CloseHandle(file)) {
    const DWORD code = GetLastError();
    DeleteFileW(wide_chars(*wide_tmp));
    return failure("cannot flush", tmp, errno_of_windows_error(code));
  }
  // MOVEFILE_WRITE_THROUGH returns only once the move is flushed to disk, so no directory flush
  // follows and success returns "".
  if (!MoveFileExW(wide_chars(*wide_tmp), wide_chars(*wide_path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD code = GetLastError();
    DeleteFileW(wide_chars(*wide_tmp));
    // The failure names the destination, not the temporary file.
    return failure("cannot replace", path, errno_of_windows_error(code));
  }
  return "";
}

std::string read_whole_file(const std::string& path, std::string& out, FileError* error) {
  const std::optional<std::u16string> wide_path = utf16_path(path);
  if (!wide_path) return file_failure("cannot open", path, ENOENT, error);
  // Opened sharing read, write and delete, so a writer that replaces the file by rename is not
  // held up by this read.
  HANDLE file = CreateFileW(wide_chars(*wide_path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file_failure("cannot open", path, errno_of_windows_error(GetLastError()), error);
  // Sized by the file, so one read takes it whole; a file that grew since is read on to its end.
  LARGE_INTEGER size{};
  // One byte over the file's size, so the read that reports the end needs no growth: a 10-byte
  // file fills 10 of 11 bytes, then the next read returns 0. When the size is unknown, the buffer
  // starts at 64 KiB.
  out.assign(GetFileSizeEx(file, &size) ? static_cast<size_t>(size.QuadPart) + 1 : 1 << 16, '\0');
  size_t filled = 0;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() * 2);
    const size_t room = out.size() - filled;
    DWORD got = 0;
    // Capped at 1 GiB, since ReadFile takes a DWORD count.
    if (!ReadFile(file, out.data() + filled, room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room), &got,
                  nullptr)) {
      const DWORD code = GetLastError();
      CloseHandle(file);
      // Keeps only the bytes read before the failure.
      out.resize(filled);
      return file_failure("cannot read", path, errno_of_windows_error(code), error);
    }
    if (got == 0) break;
    filled += got;
  }
  out.resize(filled);
  CloseHandle(file);
  return "";
}

}  // namespace qv
