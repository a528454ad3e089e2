// The signed upload: the one request that carries telemetry events (a batch,
// or a single crash report) to the backend. The backend trusts a body only
// when its signature matches: HMAC-SHA256 keyed with the bytes of the client's
// key text, over the timestamp text, a line feed and the body exactly as sent.
#pragma once

#include <string>
#include <string_view>

#include "common/http_client.h"

namespace qv::telemetry {

inline constexpr std::string_view kUploadUserAgent = "quorvane-client/0.1";

// HMAC-SHA256 of `message` keyed with `key`, as 64 lower-case hexadecimal
// characters.
std::string hmac_sha256_hex(std::string_view key, std::string_view message);

// The signature of an upload sent at `timestamp` (its header text) with `body`.
std::string upload_signature(std::string_view key_text, std::string_view timestamp, std::string_view body);

// The POST of `body` to `url`, signed for `unix_seconds`, with the headers in
// the order the backend documents: Content-Type, X-QV-Timestamp,
// X-QV-Signature, User-Agent.
HttpRequest signed_upload_request(std::string url, std::string_view key_text, long long unix_seconds,
                                  std::string body, double timeout_s);

}  // namespace qv::telemetry
