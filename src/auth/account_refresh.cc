/*
 * Turns a refresh outcome into the next step, and tells which account changes must find the sent
 * token still stored. Both are plain switches with no state.
 */
#include "auth/account_refresh.h"

namespace qv::auth {

RefreshStep refresh_step(RefreshOutcome outcome) {
  switch (outcome) {
    case RefreshOutcome::kProfile: return RefreshStep::kApply;
    case RefreshOutcome::kTokenRejected: return RefreshStep::kSignOut;
    case RefreshOutcome::kNoProfile:
    case RefreshOutcome::kFailed: return RefreshStep::kKeepCached;
  }
  // Reached only for a value outside the enum; it keeps the cache.
  return RefreshStep::kKeepCached;
}

bool needs_the_sent_token(AccountChange change) { return change != AccountChange::kUserSignOut; }

}  // namespace qv::auth
