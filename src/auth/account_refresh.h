// What the account refresh makes of its request to the backend, and which
// changes to the stored sign-in rest on the token a request sent. Pure: the
// binding sends the request, classifies its outcome, and asks here.
#pragma once

namespace qv::auth {

// The status with which the backend says the sent token is no longer valid.
inline constexpr long kTokenRejectedStatus = 401;

// How the refresh request ended.
enum class RefreshOutcome {
  kProfile,        // an answer that is a JSON object
  kNoProfile,      // an answer that is not one (the JSON null)
  kTokenRejected,  // the error status kTokenRejectedStatus
  kFailed,         // any other error status, no connection, a time-out, a bad body
};

// What the refresh does next.
enum class RefreshStep {
  kApply,       // store the answer's profile and tell the listeners
  kSignOut,     // sign out, as logout() does
  kKeepCached,  // change nothing and return the cached status
};

RefreshStep refresh_step(RefreshOutcome outcome);

// A change to the stored sign-in.
enum class AccountChange {
  kUserSignOut,           // logout()
  kRejectedTokenSignOut,  // the refresh's token was rejected
  kRefreshedProfile,      // the refresh's answer is stored
};

// Whether `change` goes ahead only while the stored token is still the one its
// request sent: a sign-in or sign-out that came in between wins over a
// refresh's late outcome. The binding asks before it stops a flow and again
// under the lock, right before it writes.
bool needs_the_sent_token(AccountChange change);

}  // namespace qv::auth
