// The device flow's state machine: for each thing that happens to a flow,
// which state it moves to and what becomes of the flow's error text, codes and
// deadline. Pure: the binding keeps the fields, applies a `FlowChange` under
// its lock and tells the listeners; which poller may act at all is its
// business (a poller left over from an earlier flow acts on nothing).
#pragma once

#include <optional>
#include <string_view>

#include "common/sign_in_flow_state.h"

namespace qv::auth {

using FlowState = SignInFlowState;

// What happens to a flow, in the order a flow meets them.
enum class FlowEvent {
  kInitAnswered,          // start: the backend gave the codes
  kInitFailed,            // start: the init request failed
  kApproved,              // poller: an approval with a token, the token stored
  kApprovedWithoutToken,  // poller: an approval naming no token
  kDenied,                // poller: the backend says "denied"
  kExpiredAnswer,         // poller: the backend says "expired"
  kLapsed,                // poller: no device code, or the deadline has passed
  kPollerFailed,          // the poller could not start, or failed unexpectedly
  kCancelled,             // cancel_device_flow
  kSignedOut,             // logout, or the account's token rejected
};

// The fields an event changes; every field not named here keeps its value.
struct FlowChange {
  std::optional<FlowState> state = std::nullopt;         // nullopt: the state stays as it is
  std::optional<std::string_view> error = std::nullopt;  // nullopt: the error text stays
  bool error_adds_detail = false;                        // the failure's own text follows `error`
  bool clears_codes = false;                             // device code, user code and address become ""
  bool clears_deadline = false;                          // the deadline becomes 0
};

// The change `event` makes to a flow in state `from` (nullopt: a state text
// this module does not know). Only a lapse looks at `from`: it ends the flow
// as "expired" while it is still pending and changes nothing otherwise.
FlowChange flow_change(std::optional<FlowState> from, FlowEvent event);

// The error text of a failed init request, followed by the failure's text.
inline constexpr std::string_view kNetworkErrorPrefix = "network: ";
// The error text of an approval that names no token.
inline constexpr std::string_view kNoTokenError = "server returned no token";

// Whether the poller's cycle ends the flow locally instead of asking the
// backend: it holds no device code, or `now` is strictly past the deadline.
bool flow_lapsed(bool has_device_code, double deadline, double now);

}  // namespace qv::auth
