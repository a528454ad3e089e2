/*
 * Builds a file URL from a slash-separated absolute path in one pass: the path's start picks the
 * prefix, then every remaining byte is copied or percent-encoded.
 */
#include "api/page_address.h"

namespace qv::api {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool keeps_plain(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string file_url(std::string_view slashed_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::string_view rest = slashed_path;
  if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    out = "file:";  // a share: the server becomes the URL's host
  } else {
    out = "file:///";
    if (!rest.empty() && rest[0] == '/') {
      rest.remove_prefix(1);  // a POSIX root: its colons are ordinary characters
    } else if (rest.size() >= 2 && is_ascii_letter(rest[0]) && rest[1] == ':') {
      out.append(rest.substr(0, 2));
      rest.remove_prefix(2);
    }
  }
  for (char c : rest) {
    if (keeps_plain(c)) {
      out += c;
    } else {
      unsigned char b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

}  // namespace qv::api
