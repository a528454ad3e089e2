/*
 * Implements window lookup and corner rounding twice, chosen at compile time: on Windows through
 * the system calls, elsewhere through one process-wide record in memory. The non-Windows helpers
 * only set that record's windows and answer and read its counters, so the two public calls answer
 * from whatever it holds at the time.
 */
#include "api/desktop_windows.h"

#ifdef _WIN32

#include <windows.h>

namespace qv::api {

WindowHandle find_window(const std::string& title) {
  // The first call, with no buffer, only counts the UTF-16 units needed; the second fills a string
  // of exactly that length.
  int size = MultiByteToWideChar(CP_UTF8, 0, title.data(), static_cast<int>(title.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, title.data(), static_cast<int>(title.size()), wide.data(), size);
  return reinterpret_cast<WindowHandle>(FindWindowW(nullptr, wide.c_str()));
}

long round_window_corners(WindowHandle window) {
  // Looked up at run time: older systems ship no such export, which is an
  // answer ("unavailable"), not a failure to start.
  using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  // The library load and the lookup run once, on the first call; every later call reuses that
  // result, a null pointer included.
  static const SetAttribute set_attribute = [] {
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");  // kept loaded for the life of the process
    if (!dwm) return SetAttribute{nullptr};
    return reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
  }();
  if (!set_attribute) return kCornersUnavailable;
  const DWORD kCornerPreference = 33;
  const INT32 kRound = 2;
  // The HRESULT comes back unchanged, cast to long.
  return static_cast<long>(set_attribute(reinterpret_cast<HWND>(window), kCornerPreference, &kRound, sizeof kRound));
}

}  // namespace qv::api

#else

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
  // Erasing on 0 keeps 0 out of the map, so a lookup's 0 always means no such window.
  if (handle == 0) {
    desktop().windows.erase(title);
  } else {
    desktop().windows[title] = handle;
  }
}

void set_corner_answer(long code) { desktop().corner_answer = code; }

// A fresh record is assigned in place, so the object desktop() returns stays the same.
void reset() { desktop() = StandInDesktop(); }

int find_window_calls() { return desktop().find_calls; }
int round_corner_calls() { return desktop().corner_calls; }
WindowHandle last_rounded() { return desktop().last_rounded; }

}  // namespace stand_in

}  // namespace qv::api

#endif
