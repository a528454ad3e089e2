// POSIX: readdir, and one fstatat per listed log.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "watchers/file_probe.h"
#include "watchers/log_listing.h"

namespace qv::watchers {
namespace {

// One read per listed log, on this thread: the watcher polls in the
// background, so the processor time it takes from the game matters more than
// how soon a cycle ends. (Spreading 5,000 reads over four threads ended a
// cycle about 1.2 ms sooner but cost about 1.3 ms more processor time.)
void read_mtimes(int dir_fd, std::vector<ListedLog>& logs) {
  struct stat st;
  for (ListedLog& log : logs)
    if (fstatat(dir_fd, log.name.c_str(), &st, 0) == 0) log.mtime = mtime_seconds(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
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
  read_mtimes(fd, out);
  closedir(d);
  return out;
}

}  // namespace qv::watchers
