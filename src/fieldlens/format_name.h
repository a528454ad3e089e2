// A constructed format's name as it reaches the disk and the backend: the
// cache file that holds its archetype index and the address it is fetched
// from. Both are built from the normalised name (surrounding blanks removed,
// title-cased), which must be plain letters and digits so that no caller can
// reach another file or another address through it.
#pragma once

#include <string>
#include <string_view>

namespace qv::fieldlens {

// Whether a normalised format name may name a file and an address: not
// empty, and made of ASCII letters and digits alone.
bool is_plain_format_name(std::string_view name);

// "meta_index_" + `lowered` + ".json", the cache file's name in the user
// configuration directory; `lowered` is the format name already in lower case.
std::string cache_file_name(std::string_view lowered);

// `url_template` with every "{fmt}" replaced by `format`, inserted unchanged.
std::string index_address(std::string_view url_template, std::string_view format);

}  // namespace qv::fieldlens
