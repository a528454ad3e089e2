/*
 * Checks that an unknown title finds no window on every system and, off Windows, that the
 * in-memory desktop answers what it was set to and counts every call.
 */
#include "api/desktop_windows.h"

#include <gtest/gtest.h>

namespace qv::api {
namespace {

TEST(Desktop, FindsNoWindowThatIsNotOpen) {
  EXPECT_EQ(find_window("Quorvane \xE2\x80\x94 no such window 1f6c2d84"), 0);
}

#ifndef _WIN32
TEST(StandInDesktop, AnswersWhatItWasToldAndCountsTheCalls) {
  stand_in::reset();
  stand_in::set_window("Quorvane", 0x5150);
  EXPECT_EQ(find_window("Quorvane"), 0x5150);
  EXPECT_EQ(find_window("quorvane"), 0);  // titles match exactly
  stand_in::set_window("Quorvane", 0);
  EXPECT_EQ(find_window("Quorvane"), 0);
  // All three lookups count, the ones answering 0 included.
  EXPECT_EQ(stand_in::find_window_calls(), 3);

  // After a reset the corner answer is 0.
  EXPECT_EQ(round_window_corners(7), 0);
  stand_in::set_corner_answer(kCornersUnavailable);
  EXPECT_EQ(round_window_corners(9), kCornersUnavailable);
  EXPECT_EQ(stand_in::round_corner_calls(), 2);
  EXPECT_EQ(stand_in::last_rounded(), 9);
  stand_in::reset();
  EXPECT_EQ(stand_in::round_corner_calls(), 0);
}
#endif

}  // namespace
}  // namespace qv::api
