// The device flow's poll interval: whole seconds, truncated toward zero, and
// never below one second. The init answer sets it (a value below the floor is
// raised to it); a pending status answer may change it later, up or down, but
// a value below the floor there is no request the poller follows. Pure: no
// Python; the binding makes the answers' values numbers first.
#pragma once

#include <optional>

namespace qv::auth {

inline constexpr long long kMinPollIntervalS = 1;

// The interval an init answer sets, from its value already made whole seconds
// (the default when it named none): `whole_seconds`, or the floor when below it.
long long init_poll_interval(long long whole_seconds);

// The interval a status answer asks for, truncated to whole seconds: only a
// finite number of at least the floor counts; anything else (below it, NaN,
// infinite) returns nullopt and the interval stays as it was.
std::optional<double> status_poll_interval(double asked);

}  // namespace qv::auth
