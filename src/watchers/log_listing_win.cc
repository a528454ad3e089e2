// Windows: the names from one FindFirstFileExW walk, then each matching log's
// time read on its own (GetFileAttributesExW), as os.stat reads it: the time a
// directory walk brings is the directory entry's, which the file system
// brings up to date late for a file still open for writing, such as the
// game client's current log.
#include <windows.h>

#include "common/wide_path.h"
#include "watchers/file_probe.h"
#include "watchers/log_listing.h"

namespace qv::watchers {

std::vector<ListedLog> list_matching_logs(const std::string& dir, const FileNameWildcard& wildcard) {
  std::vector<ListedLog> out;
  // As os.scandir does: "C:" and "logs\" take the wildcard as they are.
  std::string prefix = dir;
  if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':') prefix += '\\';
  const std::optional<std::u16string> units = utf16_path(prefix + "*");
  if (!units) return out;
  WIN32_FIND_DATAW found;
  HANDLE walk = FindFirstFileExW(wide_chars(*units), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (walk == INVALID_HANDLE_VALUE) return out;
  const bool hidden_too = wildcard.lists_hidden();
  do {
    const std::u16string_view name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (name == u"." || name == u"..") continue;
    if (name[0] == u'.' && !hidden_too) continue;
    std::string bytes = utf8_path(name);
    if (!wildcard.matches(bytes)) continue;
    out.push_back({std::move(bytes), std::nullopt});
  } while (FindNextFileW(walk, &found));
  FindClose(walk);
  for (ListedLog& log : out) log.mtime = file_mtime(prefix + log.name);
  return out;
}

}  // namespace qv::watchers
