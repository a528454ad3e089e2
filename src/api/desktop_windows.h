// The desktop's windows as the bridge reaches them: finding a top-level
// window by its title (user32 FindWindowW) and asking the window manager to
// round a window's corners (dwmapi DwmSetWindowAttribute). On Windows these
// are the system calls; elsewhere a stand-in desktop answers, whose windows
// and answers tests set, and which counts the calls made on it.
//
// Not thread-safe on its own: the binding calls it only while it holds the
// interpreter lock, which serialises every use.
#pragma once

#include <cstdint>
#include <string>

namespace qv::api {

using WindowHandle = std::intptr_t;

// The handle of a top-level window whose title is exactly `title` (UTF-8),
// or 0 when there is none.
WindowHandle find_window(const std::string& title);

// The window-corner preference (attribute 33) set to "round" (2) on `window`.
// Returns the call's result code, 0 meaning accepted, or kCornersUnavailable
// when the window manager's library or function is missing.
inline constexpr long kCornersUnavailable = -1;
long round_window_corners(WindowHandle window);

#ifndef _WIN32
// The stand-in desktop (non-Windows builds only).
namespace stand_in {

// A window of that title now exists with that handle; a handle of 0 removes it.
void set_window(const std::string& title, WindowHandle handle);
// The code round_window_corners answers from now on (0 at first).
void set_corner_answer(long code);
// Forgets every window and answer and zeroes the counts.
void reset();
// How often each call was made since the last reset.
int find_window_calls();
int round_corner_calls();
// The handle of the last round_window_corners call, 0 before any.
WindowHandle last_rounded();

}  // namespace stand_in
#endif

}  // namespace qv::api
