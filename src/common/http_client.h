// One HTTP exchange with the backend, on libcurl: TLS always verified,
// redirects never followed, HTTP/1.1 (so an answer carries its reason phrase
// as Python's http.client reports it). Pure C++: no Python; the binding side
// (py_http.h) releases the GIL around it and raises what urllib would.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;              // "GET" or "POST"
  std::string url;
  HttpHeaders headers;             // sent in this order; no header of our own is added
  std::optional<std::string> body; // sent as is when present
  double timeout_s = 10;           // for the connection and for each wait on the answer
};

struct HttpResponse {
  long status = 0;
  std::string reason;              // the status line's reason phrase ("Not Found")
  HttpHeaders headers;             // as received, in order
  std::string body;                // read whole
};

// A request that got no answer: no connection, name resolution, TLS, or a
// time-out. `reason` is a readable text of the cause.
struct HttpFailure {
  enum class Kind { timeout, transport };
  Kind kind = Kind::transport;
  std::string reason;
};

// Sends `request` and waits for the whole answer. Every status is an answer
// (a 3xx is returned, not followed). Never throws; thread-safe.
std::variant<HttpResponse, HttpFailure> http_send(const HttpRequest& request);

}  // namespace qv
