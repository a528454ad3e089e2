// A crash report: the exception's type name, its text cut to the first 400
// characters, the traceback cut to its last 4000 and the application version,
// sent on its own short-lived thread, at most three per collector so that a
// crash loop cannot flood the backend. Lengths count characters (code points).
#pragma once

#include <cstddef>

namespace qv::telemetry {

inline constexpr long long kMaxCrashReports = 3;
inline constexpr size_t kCrashMessageChars = 400;
inline constexpr size_t kCrashStackChars = 4000;

// The part of a text that a report keeps: `length` characters from `start`.
struct TextCut {
  size_t start = 0;
  size_t length = 0;
  bool operator==(const TextCut&) const = default;
};

// Of a message of `chars` characters: the first kCrashMessageChars.
TextCut crash_message_cut(size_t chars);

// Of a traceback of `chars` characters: the last kCrashStackChars.
TextCut crash_stack_cut(size_t chars);

}  // namespace qv::telemetry
