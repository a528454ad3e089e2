// The stand-in desktop of the other systems: windows and answers set by
// the tests and the stand-in host.
#include "api/desktop_windows.h"

#include <map>

namespace qv::api {

namespace {

struct StandInDesktop {
  std::map<std::string, WindowHandle> windows;
  long corner_answer = 0;
  int find_calls = 0;
  int corner_calls = 0;
  WindowHandle last_rounded = 0;
};

StandInDesktop& desktop() {
  static StandInDesktop* d = new StandInDesktop();  // lives to the end of the process
  return *d;
}

}  // namespace

WindowHandle find_window(const std::string& title) {
  ++desktop().find_calls;
  auto it = desktop().windows.find(title);
  return it == desktop().windows.end() ? 0 : it->second;
}

long round_window_corners(WindowHandle window) {
  ++desktop().corner_calls;
  desktop().last_rounded = window;
  return desktop().corner_answer;
}

namespace stand_in {

void set_window(const std::string& title, WindowHandle handle) {
  if (handle == 0) {
    desktop().windows.erase(title);
  } else {
    desktop().windows[title] = handle;
  }
}

void set_corner_answer(long code) { desktop().corner_answer = code; }

void reset() { desktop() = StandInDesktop(); }

int find_window_calls() { return desktop().find_calls; }
int round_corner_calls() { return desktop().corner_calls; }
WindowHandle last_rounded() { return desktop().last_rounded; }

}  // namespace stand_in

}  // namespace qv::api
