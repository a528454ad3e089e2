/*
 * Decides whether a UTF-8 text may go to the browser. It must begin with an accepted scheme in any
 * letter case and have a host right after "//". No blank or control byte may appear anywhere in
 * it. describe gives each refusal its printed text.
 */
#include "common/web_address.h"

#include "common/ascii_case.h"

namespace qv {

namespace {

// Whether `address` begins with `prefix` (lower case), ASCII letters in any case.
bool starts_with_folded(std::string_view address, std::string_view prefix) {
  if (address.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only the address is folded, so every prefix passed in must already be lower case.
    if (ascii_lower(address[i]) != prefix[i]) return false;
  }
  return true;
}

// The length of the accepted "scheme://" that `address` begins with, or 0.
std::size_t scheme_length(std::string_view address, WebSchemes schemes) {
  constexpr std::string_view kHttps = "https://", kHttp = "http://";
  // https is tried in both modes; http counts only when the caller accepts it.
  if (starts_with_folded(address, kHttps)) return kHttps.size();
  if (schemes == WebSchemes::http_or_https && starts_with_folded(address, kHttp)) return kHttp.size();
  return 0;
}

}  // namespace

WebAddressRefusal web_address_refusal(std::string_view address, WebSchemes schemes) {
  std::size_t scheme = scheme_length(address, schemes);
  if (scheme == 0 || address.size() == scheme) return WebAddressRefusal::scheme;
  char first = address[scheme];
  if (first == '/' || first == '?' || first == '#') return WebAddressRefusal::no_host;
  // The whole address is scanned, scheme included, as unsigned bytes, so the bytes of UTF-8 text
  // beyond ASCII (0x80 and up) pass.
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f) return WebAddressRefusal::blank_or_control;
  return WebAddressRefusal::none;
}

std::string_view describe(WebAddressRefusal refusal, WebSchemes schemes) {
  switch (refusal) {
    case WebAddressRefusal::none:
      return "";
    case WebAddressRefusal::scheme:
      return schemes == WebSchemes::https_only ? "not an https address" : "not an http or https address";
    case WebAddressRefusal::no_host:
      return "the address names no host";
    case WebAddressRefusal::blank_or_control:
      return "the address holds a space or a control character";
    // web_address_refusal never gives this value; callers that find such a character report it.
    case WebAddressRefusal::unsendable:
      return "the address holds a character that cannot be sent";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

}  // namespace qv
