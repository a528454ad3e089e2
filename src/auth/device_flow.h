// The device-code sign-in as the desktop companion follows it: the
// backend's defaults, how the status answers end a flow and how the time left
// is read. Pure: no Python; the binding reads the answers' values and asks
// here what they mean.
#pragma once

#include <string_view>

namespace qv::auth {

// The module's tunable constants, exported as service.auth's attributes.
inline constexpr long long kDefaultPollIntervalS = 5;   // when the backend names none
inline constexpr long long kDefaultFlowTimeoutS = 180;  // lifetime of a flow the backend gives none
inline constexpr double kHttpTimeoutS = 10;             // every request to the backend
inline constexpr long long kMeRefreshIntervalS = 86400; // one account refresh a day
inline constexpr double kMeFirstWaitS = 5;              // from start() to the first refresh
inline constexpr double kFlowJoinTimeoutS = 2;          // how long an old poller is waited for

// What a status answer's "status" says of the flow. Any text other than the
// three final ones (an unknown one included) leaves the flow pending.
enum class FlowAnswer { kPending, kApproved, kDenied, kExpired };
FlowAnswer read_flow_answer(std::string_view status);

// Whole seconds from `now` to `deadline`, truncated toward zero, and never
// below 0 (a deadline already passed, or equal to now, gives 0).
double whole_seconds_left(double deadline, double now);

}  // namespace qv::auth
