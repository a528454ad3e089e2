// Card art: the image files the game client keeps for its cards, sent to the
// pages as data URIs. The file name's ending decides how the page is told to
// decode the bytes.
#pragma once

#include <string_view>

namespace qv::api {

// "image/jpeg" for a path ending in ".jpg" or ".jpeg" in any case, else
// "image/png". The path is UTF-8 (or the bytes the file system uses): no
// character outside ASCII lower-cases onto these endings, so comparing ASCII
// letters without case gives what Python's str.lower() would.
std::string_view art_mime_type(std::string_view path);

}  // namespace qv::api
