#include "api/opponent_key.h"

namespace qv::api {

std::string opponent_key(std::string_view lowered_name) {
  std::string key;
  key.reserve(lowered_name.size());
  for (char c : lowered_name) {
    unsigned char b = static_cast<unsigned char>(c);
    if ((b & 0xC0) == 0x80) continue;  // a continuation byte: its character already gave its "_"
    bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    key += kept ? c : '_';
  }
  return key;
}

}  // namespace qv::api
