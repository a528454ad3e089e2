/*
 * Tests the signing chain from the bottom up: the raw HMAC against fixed vectors, the signature's
 * message layout against a value computed elsewhere, and the request's method, URL, body, timeout
 * and exact header list.
 */
#include "telemetry/signed_upload.h"

#include <gtest/gtest.h>

#include <string>

#include "telemetry/collector_defaults.h"

namespace qv::telemetry {
namespace {

struct HmacCase {
  std::string key, message, hex;
};

TEST(HmacSha256, MatchesKnownVectors) {
  // The case with an empty key and message covers the branch that passes a placeholder pointer for
  // an empty key.
  const HmacCase cases[] = {
      // RFC 4231, test case 2.
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
      // RFC 4231, test case 1: a 20-byte key of 0x0b.
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
  };
  for (const HmacCase& c : cases) EXPECT_EQ(hmac_sha256_hex(c.key, c.message), c.hex) << c.message;
}

TEST(UploadSignature, IsKeyedWithTheKeyTextOverTimestampLineFeedAndBody) {
  // Computed with Python: hmac.new(key_text.encode(), b"1765000000\n" + body, sha256).
  const std::string body = R"({"events":[{"event_id":"e","type":"draft_pick"}]})";
  EXPECT_EQ(upload_signature(kBundledSecret, "1765000000", body),
            "fb9fa053eafb0f490c2114475473fbdaca64bb91b6d96a3ff22b86963274b5ca");
}

TEST(SignedUploadRequest, PostsTheBodyWithTheHeadersInOrder) {
  const std::string body = R"({"events":[]})";
  // The loopback URL is only a string here; signed_upload_request just builds the request, and
  // nothing is sent.
  HttpRequest request = signed_upload_request("http://127.0.0.1:9/api/telemetry", "k", 1765000000, body, 10);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "http://127.0.0.1:9/api/telemetry");
  EXPECT_EQ(request.body, body);
  EXPECT_EQ(request.timeout_s, 10);
  // The expected signature is recomputed through upload_signature, so this checks where the
  // headers are placed and in what order, not the digest value.
  HttpHeaders expected = {{"Content-Type", "application/json"},
                          {"X-QV-Timestamp", "1765000000"},
                          {"X-QV-Signature", upload_signature("k", "1765000000", body)},
                          {"User-Agent", "quorvane-client/0.1"}};
  EXPECT_EQ(request.headers, expected);
}

}  // namespace
}  // namespace qv::telemetry
