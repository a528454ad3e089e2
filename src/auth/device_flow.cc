#include "auth/device_flow.h"

#include <cmath>

namespace qv::auth {

FlowAnswer read_flow_answer(std::string_view status) {
  if (status == "approved") return FlowAnswer::kApproved;
  if (status == "denied") return FlowAnswer::kDenied;
  if (status == "expired") return FlowAnswer::kExpired;
  return FlowAnswer::kPending;
}

double whole_seconds_left(double deadline, double now) {
  double left = std::trunc(deadline - now);
  return left > 0 ? left : 0;  // also maps NaN to 0
}

std::string_view browser_refusal(std::string_view address) {
  constexpr std::string_view kScheme = "https://";
  bool https = address.size() > kScheme.size();
  for (size_t i = 0; https && i < kScheme.size(); ++i) {
    char c = address[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    https = c == kScheme[i];
  }
  if (!https) return "not an https address";
  char first = address[kScheme.size()];
  if (first == '/' || first == '?' || first == '#') return "the address names no host";
  for (unsigned char c : address) {
    if (c <= 0x20 || c == 0x7f) return "the address holds a space or a control character";
  }
  return {};
}

}  // namespace qv::auth
