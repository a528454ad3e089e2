/*
 * Formats 16 bytes as a version 4 UUID text. New identifiers draw their bytes from OpenSSL's
 * RAND_bytes.
 */
#include "telemetry/event_id.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace qv::telemetry {

std::string uuid4_text(std::array<uint8_t, 16> bytes) {
  // Byte 6's high nibble becomes 4 and byte 8's top two bits become 10. So 0xde gives 0x4e, and
  // 0x01 gives 0x81.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

std::string random_uuid4() {
  std::array<uint8_t, 16> bytes{};
  // RAND_bytes returns 1 only on success, and any other result throws.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("no random bytes for a UUID");
  }
  return uuid4_text(bytes);
}

}  // namespace qv::telemetry
