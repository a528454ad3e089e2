/*
 * Tests the device flow's state machine: state names and their parsing, the change each event
 * makes to a pending flow, how a lapse depends on the starting state, and when a flow counts as
 * lapsed. Helpers render a FlowChange as text, so one table row states the whole expected change.
 * Each failure message names its event or state.
 */
#include "auth/flow_transitions.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace qv::auth {
namespace {

// Gives the label printed with a failing row; "?" covers values outside the enum.
const char* event_name(FlowEvent event) {
  switch (event) {
    case FlowEvent::kInitAnswered: return "init answered";
    case FlowEvent::kInitFailed: return "init failed";
    case FlowEvent::kApproved: return "approved";
    case FlowEvent::kApprovedWithoutToken: return "approved without token";
    case FlowEvent::kDenied: return "denied";
    case FlowEvent::kExpiredAnswer: return "expired answer";
    case FlowEvent::kLapsed: return "lapsed";
    case FlowEvent::kPollerFailed: return "poller failed";
    case FlowEvent::kCancelled: return "cancelled";
    case FlowEvent::kSignedOut: return "signed out";
  }
  return "?";
}

// An unchanged state (nullopt) renders as "(unchanged)", so an expected and an actual nullopt
// compare equal as text.
std::string state_text(std::optional<FlowState> state) {
  return state ? std::string(flow_state_name(*state)) : std::string("(unchanged)");
}

// Quotes tell an empty error, rendered as two quote marks, from an unchanged one. {e} is appended
// when the failure's own text follows: kInitFailed renders as "network: {e}" in quotes.
std::string error_text(const FlowChange& change) {
  if (!change.error) return "(unchanged)";
  return "\"" + std::string(*change.error) + (change.error_adds_detail ? "{e}" : "") + "\"";
}

// Each name must read back to its state, and near misses (case, trailing space, unknown words)
// must parse to nullopt.
TEST(FlowStateNames, EachStateHasOneNameThatReadsBack) {
  const struct {
    FlowState state;
    const char* name;
  } cases[] = {
      {FlowState::kIdle, "idle"},       {FlowState::kPending, "pending"}, {FlowState::kApproved, "approved"},
      {FlowState::kDenied, "denied"},   {FlowState::kExpired, "expired"}, {FlowState::kError, "error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flow_state_name(c.state), c.name) << c.name;
    EXPECT_EQ(flow_state_named(c.name), c.state) << c.name;
  }
  for (const char* other : {"", "Pending", "pending ", "slow_down", "cancelled"}) {
    EXPECT_EQ(flow_state_named(other), std::nullopt) << other;
  }
}

// Every event from a pending flow: the state it ends in, the error text
// ({e}: the failure's own text follows), and the fields it clears.
TEST(FlowChange, EachEventFromAPendingFlow) {
  const struct {
    FlowEvent event;
    std::optional<FlowState> state;
    std::string error;
    bool clears_codes, clears_deadline;
  } cases[] = {
      {FlowEvent::kInitAnswered, FlowState::kPending, "\"\"", false, false},
      {FlowEvent::kInitFailed, FlowState::kError, "\"network: {e}\"", false, false},
      {FlowEvent::kApproved, FlowState::kApproved, "(unchanged)", true, false},
      {FlowEvent::kApprovedWithoutToken, FlowState::kError, "\"server returned no token\"", false, false},
      {FlowEvent::kDenied, FlowState::kDenied, "(unchanged)", false, false},
      {FlowEvent::kExpiredAnswer, FlowState::kExpired, "(unchanged)", false, false},
      {FlowEvent::kLapsed, FlowState::kExpired, "(unchanged)", false, false},
      {FlowEvent::kPollerFailed, FlowState::kError, "\"{e}\"", false, false},
      {FlowEvent::kCancelled, FlowState::kIdle, "\"\"", true, true},
      {FlowEvent::kSignedOut, FlowState::kIdle, "(unchanged)", false, false},
  };
  // Every row starts from kPending; that is why kLapsed gives kExpired here. The other starting
  // states are covered below.
  for (const auto& c : cases) {
    FlowChange change = flow_change(FlowState::kPending, c.event);
    EXPECT_EQ(state_text(change.state), state_text(c.state)) << event_name(c.event);
    EXPECT_EQ(error_text(change), c.error) << event_name(c.event);
    EXPECT_EQ(change.clears_codes, c.clears_codes) << event_name(c.event);
    EXPECT_EQ(change.clears_deadline, c.clears_deadline) << event_name(c.event);
  }
}

// Only a lapse depends on where the flow stands: it ends a pending flow as
// "expired" and leaves every other state, a foreign one included, alone.
TEST(FlowChange, ALapseExpiresOnlyAPendingFlow) {
  const struct {
    std::optional<FlowState> from, want;
  } cases[] = {
      {FlowState::kPending, FlowState::kExpired}, {FlowState::kIdle, std::nullopt},
      {FlowState::kApproved, std::nullopt},       {FlowState::kDenied, std::nullopt},
      {FlowState::kExpired, std::nullopt},        {FlowState::kError, std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    FlowChange change = flow_change(c.from, FlowEvent::kLapsed);
    EXPECT_EQ(state_text(change.state), state_text(c.want)) << state_text(c.from);
    // Whatever the state, a lapse never touches the error text, codes or deadline.
    EXPECT_FALSE(change.error || change.clears_codes || change.clears_deadline) << state_text(c.from);
  }
}

// Boundary rows: now equal to the deadline is not lapsed, 1000.001 against 1000 is. A missing code
// lapses even with time left, and a deadline of 0, as a cancel leaves it, lapses too.
TEST(FlowLapsed, NoCodeOrADeadlineStrictlyPassed) {
  const struct {
    bool has_code;
    double deadline, now;
    bool want;
  } cases[] = {
      {true, 1060.0, 1000.0, false}, {true, 1000.0, 1000.0, false}, {true, 1000.0, 1000.001, true},
      {true, 0.0, 1000.0, true},     {false, 1060.0, 1000.0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(flow_lapsed(c.has_code, c.deadline, c.now), c.want)
        << c.has_code << " " << c.deadline << " " << c.now;
  }
}

}  // namespace
}  // namespace qv::auth
