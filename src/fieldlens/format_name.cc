/*
 * Text helpers for a format's index: a check that a name is non-empty ASCII letters and digits,
 * the cache file name built around an already lowered name, and the index address with every
 * "{fmt}" replaced.
 */
#include "fieldlens/format_name.h"

#include <algorithm>

namespace qv::fieldlens {

bool is_plain_format_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  });
}

std::string cache_file_name(std::string_view lowered) {
  std::string name = "meta_index_";
  name += lowered;
  name += ".json";
  return name;
}

std::string index_address(std::string_view url_template, std::string_view format) {
  constexpr std::string_view kPlaceholder = "{fmt}";
  std::string out;
  size_t from = 0;
  // For example, "a/{fmt}/{fmt}" with "modern" gives "a/modern/modern". The search resumes after
  // each placeholder, so inserted text is never rescanned.
  for (size_t at; (at = url_template.find(kPlaceholder, from)) != std::string_view::npos;
       from = at + kPlaceholder.size()) {
    out.append(url_template.substr(from, at - from));
    out.append(format);
  }
  out.append(url_template.substr(from));
  return out;
}

}  // namespace qv::fieldlens
