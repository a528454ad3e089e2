/*
 * Builds signed telemetry upload requests. The timestamp and body are joined with a line feed,
 * signed with HMAC-SHA256 through OpenSSL and hex encoded, then set in a POST's headers next to
 * the unchanged body.
 */
#include "telemetry/signed_upload.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace qv::telemetry {

std::string hmac_sha256_hex(std::string_view key, std::string_view message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // An empty key still needs a valid pointer.
  static const unsigned char kNoKey = 0;
  const void* key_bytes = key.empty() ? static_cast<const void*>(&kNoKey) : key.data();
  // HMAC returns null on failure, which becomes an exception; the key length is cast to int
  // because the call takes an int.
  if (!HMAC(EVP_sha256(), key_bytes, static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length)) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // Each byte becomes two characters, high nibble first; for example 0x5b gives '5' then 'b'.
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}

std::string upload_signature(std::string_view key_text, std::string_view timestamp, std::string_view body) {
  std::string message;
  message.reserve(timestamp.size() + 1 + body.size());
  message.append(timestamp).push_back('\n');
  message.append(body);
  return hmac_sha256_hex(key_text, message);
}

HttpRequest signed_upload_request(std::string url, std::string_view key_text, long long unix_seconds,
                                  std::string body, double timeout_s) {
  // The timestamp text is signed and then moved into its header, so the header carries exactly the
  // signed bytes; the body is also signed before it is moved into the request.
  std::string timestamp = std::to_string(unix_seconds);
  std::string signature = upload_signature(key_text, timestamp, body);
  HttpRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = {{"Content-Type", "application/json"},
                     {"X-QV-Timestamp", std::move(timestamp)},
                     {"X-QV-Signature", std::move(signature)},
                     {"User-Agent", std::string(kUploadUserAgent)}};
  request.body = std::move(body);
  request.timeout_s = timeout_s;
  return request;
}

}  // namespace qv::telemetry
