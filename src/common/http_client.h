// One HTTP exchange with the backend, on libcurl: TLS always verified,
// redirects never followed, HTTP/1.1 (so an answer carries its reason phrase
// as Python's http.client reports it). Pure C++: no Python; the binding side
// (python/http.h) releases the GIL around it and raises what urllib would.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace qv {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The most of an answer's body that is read: far above any real answer (an
// archetype index of 300 archetypes is about 1 MB), low enough that a hostile
// or broken server cannot make the process hold gigabytes.
inline constexpr long long kMaxAnswerBytes = 32LL << 20;

struct HttpRequest {
  std::string method;              // "GET" or "POST"
  std::string url;
  // Sent in this order; no header of our own is added. On the wire they
  // follow "Host" and precede "Content-Length" (sent whenever there is a body,
  // and for a POST without one as 0); curl's own "Accept", "Content-Type" and
  // "Expect: 100-continue" are never sent unless given here. A "User-Agent"
  // goes out only when given. An empty value is sent as an empty header.
  HttpHeaders headers;
  std::optional<std::string> body; // sent as is when present
  // Bounds the making of the connection (TLS included), then each wait on
  // the answer: the time-out strikes when nothing moves for this long, as a
  // socket time-out does, so a slow but steady answer is read whole.
  double timeout_s = 10;
  // A body longer than this fails the request (see HttpFailure); reading
  // stops there, so no more than this is ever held.
  long long max_answer_bytes = kMaxAnswerBytes;
};

struct HttpResponse {
  long status = 0;
  std::string reason;              // the status line's reason phrase ("Not Found")
  HttpHeaders headers;             // as received, in order
  std::string body;                // read whole
};

// A request that got no answer. `timeout`: the connection was made, then the
// answer stalled for `timeout_s` ("timed out"). `transport`: anything else:
// a malformed address or a scheme other than http/https, name resolution, a
// refused connection ("[Errno 111] Connection refused", as Python words it),
// a connection not made within `timeout_s` ("timed out", which urllib too
// reports as a failure to connect), TLS, or a header name or value holding a
// line break (refused before anything is sent), or a body longer than
// `max_answer_bytes` ("answer larger than N bytes", whatever the status).
// `abandoned`: the caller's KeepWaiting said to stop waiting ("abandoned").
// `reason` is readable text.
struct HttpFailure {
  enum class Kind { timeout, transport, abandoned };
  Kind kind = Kind::transport;
  std::string reason;
};

// Asked every kKeepWaitingEveryMs milliseconds while an exchange is under
// way, no more often however busy the connection: false abandons the
// exchange, which ends as HttpFailure::Kind::abandoned. It lets a caller whose
// thread has other duties while it waits (the interpreter's main thread runs
// Python's signal handlers) attend to them. Must not throw.
using KeepWaiting = std::function<bool()>;
inline constexpr int kKeepWaitingEveryMs = 50;

// Sends `request` and waits for the whole answer. Every status is an answer
// (a 3xx is returned, not followed). An empty `keep_waiting` is never asked.
// Never throws; thread-safe.
std::variant<HttpResponse, HttpFailure> http_send(const HttpRequest& request, const KeepWaiting& keep_waiting = {});

}  // namespace qv
