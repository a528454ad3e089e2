/*
 * Picks an art file's MIME type from the ending of its name: a case-blind ASCII suffix test for
 * .jpg and .jpeg, with PNG for any other name.
 */
#include "api/card_art.h"

#include "common/ascii_case.h"

namespace qv::api {

namespace {

bool ends_with_ignoring_case(std::string_view text, std::string_view lower_suffix) {
  if (text.size() < lower_suffix.size()) return false;
  std::string_view tail = text.substr(text.size() - lower_suffix.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    if (qv::ascii_lower(tail[i]) != lower_suffix[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view art_mime_type(std::string_view path) {
  if (ends_with_ignoring_case(path, ".jpg") || ends_with_ignoring_case(path, ".jpeg")) return "image/jpeg";
  return "image/png";
}

}  // namespace qv::api
