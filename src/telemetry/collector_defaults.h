// The telemetry collector's tunable constants, defined once here and exported
// as the module's attributes (which the host and tests may replace).
#pragma once

#include <string_view>

namespace qv::telemetry {

// The key the backend checks upload signatures with: the bytes of this text,
// not the 48 bytes its hexadecimal digits spell.
inline constexpr std::string_view kBundledSecret =
    "0A8F0B6A9A1F0307D6B6A7D9F8E06999A7F4C4E1A8E95951F4D8D7A5A2D28596C8B4A8D8F8E8831D2B9E7E0F6C056759";
inline constexpr std::string_view kEndpointPath = "/api/telemetry";
inline constexpr std::string_view kPendingFileName = "telemetry_pending.json";

inline constexpr long long kFlushIntervalS = 30;  // one-second ticks between two flushes
inline constexpr long long kBatchSize = 25;       // most events in one upload
inline constexpr long long kMaxBuffer = 1000;     // events kept while uploads fail
inline constexpr long long kHttpTimeoutS = 10;
inline constexpr long long kMaxRetryDelayS = 600;

}  // namespace qv::telemetry
