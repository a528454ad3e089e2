// Identifiers of telemetry events and of the installation: random (version 4)
// UUIDs in their canonical 36-character lower-case form.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qv::telemetry {

// The canonical text of the UUID made from 16 random bytes, with the version
// (4) and variant (RFC 4122) bits set.
std::string uuid4_text(std::array<uint8_t, 16> random_bytes);

// A new random UUID text, from the system's cryptographic random source.
// Throws std::runtime_error when the source fails.
std::string random_uuid4();

}  // namespace qv::telemetry
