/*
 * Picks the character span a report keeps: the head of a crash message and the tail of a
 * traceback. A 5000-character traceback keeps the characters from 1000 on.
 */
#include "telemetry/crash_report.h"

#include <algorithm>

namespace qv::telemetry {

TextCut crash_message_cut(size_t chars) { return {0, std::min(chars, kCrashMessageChars)}; }

TextCut crash_stack_cut(size_t chars) {
  size_t kept = std::min(chars, kCrashStackChars);
  return {chars - kept, kept};
}

}  // namespace qv::telemetry
