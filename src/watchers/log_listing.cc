#include "watchers/log_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <system_error>
#include <thread>

#include "watchers/file_probe.h"

namespace qv::watchers {
namespace {

// A watch directory holds every match ever played; reading thousands of
// modification times is the cycle's main cost, so large listings share it
// among a few threads (the names are in hand already; each read is
// independent).
constexpr std::size_t kSharedFrom = 1024;
constexpr std::size_t kReaders = 4;

void read_mtimes(int dir_fd, std::vector<ListedLog>& logs, std::size_t from, std::size_t to) {
  struct stat st;
  for (std::size_t i = from; i < to; ++i)
    if (fstatat(dir_fd, logs[i].name.c_str(), &st, 0) == 0) logs[i].mtime = stat_mtime(st);
}

void read_all_mtimes(int dir_fd, std::vector<ListedLog>& logs) {
  const std::size_t n = logs.size();
  if (n < kSharedFrom) return read_mtimes(dir_fd, logs, 0, n);
  const std::size_t share = (n + kReaders - 1) / kReaders;
  std::vector<std::thread> readers;
  std::size_t done_from = share;  // the first share is read on this thread
  for (std::size_t from = share; from < n; from += share) {
    try {
      readers.emplace_back(read_mtimes, dir_fd, std::ref(logs), from, std::min(n, from + share));
      done_from = std::min(n, from + share);
    } catch (const std::system_error&) {
      break;  // no thread to be had: read the rest here
    }
  }
  read_mtimes(dir_fd, logs, 0, std::min(n, share));
  read_mtimes(dir_fd, logs, done_from, n);
  for (auto& reader : readers) reader.join();
}

}  // namespace

std::vector<ListedLog> list_matching_logs(const std::string& dir, const FileNameWildcard& wildcard) {
  std::vector<ListedLog> out;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return out;
  const int fd = dirfd(d);
  const bool hidden_too = wildcard.lists_hidden();
  while (dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (name[0] == '.' && !hidden_too) continue;
    if (!wildcard.matches(name)) continue;
    out.push_back({name, std::nullopt});
  }
  read_all_mtimes(fd, out);
  closedir(d);
  return out;
}

}  // namespace qv::watchers
