// The JSON document that carries telemetry events, to the intake and into the
// pending-events file: one object whose one member, "events", lists them in
// order, each event with its keys in the order they were recorded. Characters
// outside ASCII are written as \u escapes in both. The upload is compact; the
// file is spaced (", " between items, ": " after keys) without indentation.
#pragma once

#include <string_view>

namespace qv::telemetry {

inline constexpr std::string_view kEventsMember = "events";

// What a JSON writer puts between the items of a list or an object, and after a key.
struct JsonSeparators {
  std::string_view item;
  std::string_view key;
};

inline constexpr JsonSeparators kUploadSeparators{",", ":"};
inline constexpr JsonSeparators kPendingFileSeparators{", ", ": "};

}  // namespace qv::telemetry
