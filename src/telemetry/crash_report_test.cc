/*
 * Checks both cuts at lengths around the 400 and 4000 limits.
 */
#include "telemetry/crash_report.h"

#include <gtest/gtest.h>

namespace qv::telemetry {
namespace {

TEST(CrashReportCuts, KeepTheMessagesStartAndTheTracebacksEnd) {
  struct Case {
    size_t chars;
    TextCut message, stack;
  };
  // The 500 case shows the split: the message is cut to 400 while the whole traceback fits. At
  // 5000 the stack cut starts at 1000.
  const Case cases[] = {
      {0, {0, 0}, {0, 0}},
      {10, {0, 10}, {0, 10}},
      {400, {0, 400}, {0, 400}},
      {500, {0, 400}, {0, 500}},
      {4000, {0, 400}, {0, 4000}},
      {5000, {0, 400}, {1000, 4000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crash_message_cut(c.chars), c.message) << c.chars;
    EXPECT_EQ(crash_stack_cut(c.chars), c.stack) << c.chars;
  }
}

}  // namespace
}  // namespace qv::telemetry
