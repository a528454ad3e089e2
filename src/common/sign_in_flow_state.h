// The states of a device-code sign-in, and the one spelling of each state's
// name: the sign-in manager keeps and reports them, and the bridge answers
// with the same names when no manager is there. Pure: no Python.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

namespace qv {

enum class SignInFlowState { kIdle, kPending, kApproved, kDenied, kExpired, kError };

// The name a state is kept and reported under ("idle", "pending", ...).
constexpr std::string_view flow_state_name(SignInFlowState state) {
  switch (state) {
    case SignInFlowState::kIdle: return "idle";
    case SignInFlowState::kPending: return "pending";
    case SignInFlowState::kApproved: return "approved";
    case SignInFlowState::kDenied: return "denied";
    case SignInFlowState::kExpired: return "expired";
    case SignInFlowState::kError: return "error";
  }
  return "error";
}

// The state a name stands for; nullopt for any text that names none (exact
// spelling only).
constexpr std::optional<SignInFlowState> flow_state_named(std::string_view name) {
  for (SignInFlowState state : {SignInFlowState::kIdle, SignInFlowState::kPending, SignInFlowState::kApproved,
                                SignInFlowState::kDenied, SignInFlowState::kExpired, SignInFlowState::kError}) {
    if (flow_state_name(state) == name) return state;
  }
  return std::nullopt;
}

}  // namespace qv
