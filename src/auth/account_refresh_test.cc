/*
 * Table tests for the two account-refresh decisions, one row per enum value, each row named in its
 * failure message. Only a rejected token leads to signing out, only an object answer is stored,
 * and only the user's own logout goes ahead whatever token is stored.
 */
#include "auth/account_refresh.h"

#include <gtest/gtest.h>

namespace qv::auth {
namespace {

TEST(RefreshStep, OnlyARejectedTokenSignsOutAndOnlyAnObjectIsStored) {
  const struct {
    RefreshOutcome outcome;
    RefreshStep want;
    const char* name;
  } cases[] = {
      {RefreshOutcome::kProfile, RefreshStep::kApply, "object answer"},
      {RefreshOutcome::kNoProfile, RefreshStep::kKeepCached, "null answer"},
      {RefreshOutcome::kTokenRejected, RefreshStep::kSignOut, "401"},
      {RefreshOutcome::kFailed, RefreshStep::kKeepCached, "other failure"},
  };
  for (const auto& c : cases) EXPECT_EQ(refresh_step(c.outcome), c.want) << c.name;
}

TEST(NeedsTheSentToken, OnlyTheUsersOwnSignOutStandsRegardless) {
  const struct {
    AccountChange change;
    bool want;
    const char* name;
  } cases[] = {
      {AccountChange::kUserSignOut, false, "logout"},
      {AccountChange::kRejectedTokenSignOut, true, "401 sign-out"},
      {AccountChange::kRefreshedProfile, true, "refreshed profile"},
  };
  for (const auto& c : cases) EXPECT_EQ(needs_the_sent_token(c.change), c.want) << c.name;
}

}  // namespace
}  // namespace qv::auth
