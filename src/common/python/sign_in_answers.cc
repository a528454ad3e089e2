/*
 * Builds the sign-in's fixed Python answers: a flow state's name as a str, and a signed-out status
 * dictionary.
 */
#include "common/python/sign_in_answers.h"

#include "common/python/text.h"

namespace py = pybind11;

namespace qv {

py::str flow_state_text(SignInFlowState state) { return to_text(flow_state_name(state)); }

py::dict signed_out_status() {
  py::dict status;
  status["signed_in"] = false;
  return status;
}

}  // namespace qv
