// HTTP for the extension modules: http_send with the GIL released, its
// failures raised as Python's urllib raises them, so callers' messages read
// the same as they would over urllib.request.urlopen.
#pragma once

#include <pybind11/pybind11.h>

#include "common/http_client.h"

namespace qv {

// Sends `request` with the GIL released for the whole exchange; on the
// interpreter's main thread, Python's signal handlers run while it waits, and
// one that raises ends the request. Returns the answer for a status below
// `error_from` (400 as urllib: a 3xx is then returned, never followed; 300 for
// a caller to whom an unfollowed redirect is a failure). Raises (as
// pybind11::error_already_set):
// - urllib.error.HTTPError for a status of `error_from` or more: .code is the status,
//   str(e) "HTTP Error 404: Not Found", .headers and a readable body as urllib
//   gives them;
// - TimeoutError("timed out") when the answer stalls (HttpFailure::timeout);
// - urllib.error.URLError(reason) for any other failure, its .reason the
//   failure's text, so str(e) reads as urllib's ("<urlopen error [Errno 111]
//   Connection refused>", "<urlopen error timed out>" for a connection not
//   made in time);
// - what a signal handler raised while the request waited on the main thread
//   (KeyboardInterrupt, SystemExit), the exchange abandoned.
// Needs the GIL.
HttpResponse send_http(const HttpRequest& request, long error_from = 400);

// The name under which each module that talks to the backend keeps its bound
// on an answer's body (kMaxAnswerBytes at import), read at each request.
inline constexpr const char* kMaxAnswerBytesName = "_MAX_ANSWER_BYTES";

// The standard modules send_http and is_http_error use, which a module that
// sends requests imports at its load (standard_modules.h).
inline constexpr const char* kHttpModules[] = {"threading", "urllib.error", "http.client", "io"};

// Whether `e` holds urllib.error.HTTPError with .code equal to `status`.
bool is_http_error(const pybind11::error_already_set& e, long status);

}  // namespace qv
