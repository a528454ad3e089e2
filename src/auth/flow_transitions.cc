#include "auth/flow_transitions.h"

namespace qv::auth {

FlowChange flow_change(std::optional<FlowState> from, FlowEvent event) {
  switch (event) {
    case FlowEvent::kInitAnswered:
      return {.state = FlowState::kPending, .error = ""};
    case FlowEvent::kInitFailed:
      // The codes and deadline of the previous flow stay for the status to show.
      return {.state = FlowState::kError, .error = kNetworkErrorPrefix, .error_adds_detail = true};
    case FlowEvent::kApproved:
      // The deadline stays: "expires_in" goes on counting down.
      return {.state = FlowState::kApproved, .clears_codes = true};
    case FlowEvent::kApprovedWithoutToken:
      return {.state = FlowState::kError, .error = kNoTokenError};
    case FlowEvent::kDenied:
      return {.state = FlowState::kDenied};
    case FlowEvent::kExpiredAnswer:
      return {.state = FlowState::kExpired};
    case FlowEvent::kLapsed:
      // A flow already ended, cancelled or signed out keeps its state.
      if (from == FlowState::kPending) return {.state = FlowState::kExpired};
      return {};
    case FlowEvent::kPollerFailed:
      return {.state = FlowState::kError, .error = "", .error_adds_detail = true};
    case FlowEvent::kCancelled:
      return {.state = FlowState::kIdle, .error = "", .clears_codes = true, .clears_deadline = true};
    case FlowEvent::kSignedOut:
      // Signing out only forgets the flow; its codes and deadline stay.
      return {.state = FlowState::kIdle};
  }
  return {};
}

bool flow_lapsed(bool has_device_code, double deadline, double now) { return !has_device_code || now > deadline; }

}  // namespace qv::auth
