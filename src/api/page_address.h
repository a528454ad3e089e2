// Page addresses: the "file:///" URL under which the web view opens one of
// the pages shipped in the bundle directory.
#pragma once

#include <string>
#include <string_view>

namespace qv::api {

// The file URL of an absolute path whose separators are already "/":
// "/opt/q/ui/dock.html" (POSIX), "D:/tools/ui/dock.html" (a Windows drive) or
// "//server/share/ui/dock.html" (a Windows share). Every byte of the UTF-8
// path other than letters, digits, "-", ".", "_", "~", "/" and a drive's
// colon is percent-encoded, so a directory named with spaces, "#", "%" or "?"
// still names the right file.
std::string file_url(std::string_view slashed_path);

}  // namespace qv::api
