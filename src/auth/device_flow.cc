/*
 * Reads a status text as a final answer or pending, and turns a deadline into whole seconds left.
 */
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

}  // namespace qv::auth
