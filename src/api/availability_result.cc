/*
 * Builds the bridge's answer dicts: "available" first, then the payload under the caller's key or
 * a reason; the C-string overload only wraps its reason in a str.
 */
#include "api/availability_result.h"

namespace py = pybind11;

namespace qv::api {

py::dict available(const char* payload_key, py::object payload) {
  py::dict result;
  result["available"] = true;
  result[payload_key] = payload;
  return result;
}

py::dict unavailable(py::object reason) {
  py::dict result;
  result["available"] = false;
  result["reason"] = reason;
  return result;
}

py::dict unavailable(const char* reason) { return unavailable(py::str(reason)); }

}  // namespace qv::api
