// One listing of the watch directory: the names that match the per-match log
// wildcard, in the order the directory gives them (as the interpreter's
// glob lists them), each with its modification time read once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "watchers/file_name_wildcard.h"

namespace qv::watchers {

struct ListedLog {
  std::string name;              // file-system bytes of the name
  std::optional<double> mtime;   // nothing when the file could not be read
};

// Lists `dir` ("" for the current directory). Hidden names are left out
// unless the wildcard starts with "."; "." and ".." never appear. A
// directory that cannot be read lists nothing, as glob does.
std::vector<ListedLog> list_matching_logs(const std::string& dir, const FileNameWildcard& wildcard);

}  // namespace qv::watchers
