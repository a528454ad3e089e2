// The product backend's one base address. Each module that talks to the
// backend builds its own module constant from it when the module loads
// (service.fieldlens INDEX_URL, service.auth AUTH_API_BASE, service.telemetry
// ENDPOINT_URL, service.api BACKEND_BASE) and reads that constant at each use,
// so the host and the tests can point one module elsewhere.
#pragma once

namespace qv {

inline constexpr const char* kBackendBase = "https://api.quorvane.app";

}  // namespace qv
