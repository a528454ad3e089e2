// The sign-in's fixed answers as Python sees them: a flow state's name as a
// str and the status of nobody signed in. The sign-in manager gives them,
// and the bridge gives the same when there is no manager.
#pragma once

#include <pybind11/pybind11.h>

#include "common/sign_in_flow_state.h"

namespace qv {

// The state's name ("idle", "pending", ...) as a str.
pybind11::str flow_state_text(SignInFlowState state);

// {"signed_in": False}: a new dictionary on every call, since the caller may
// change the one it is handed.
pybind11::dict signed_out_status();

}  // namespace qv
