#include "watchers/log_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "watchers/file_probe.h"

namespace qv::watchers {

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
    ListedLog log{name, std::nullopt};
    struct stat st;
    if (fstatat(fd, name, &st, 0) == 0) log.mtime = stat_mtime(st);
    out.push_back(std::move(log));
  }
  closedir(d);
  return out;
}

}  // namespace qv::watchers
