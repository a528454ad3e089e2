// The desktop on Windows: the system calls themselves.
#include "api/desktop_windows.h"

#include <windows.h>

namespace qv::api {

WindowHandle find_window(const std::string& title) {
  int size = MultiByteToWideChar(CP_UTF8, 0, title.data(), static_cast<int>(title.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, title.data(), static_cast<int>(title.size()), wide.data(), size);
  return reinterpret_cast<WindowHandle>(FindWindowW(nullptr, wide.c_str()));
}

long round_window_corners(WindowHandle window) {
  // Looked up at run time: older systems ship no such export, which is an
  // answer ("unavailable"), not a failure to start.
  using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static const SetAttribute set_attribute = [] {
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");  // kept loaded for the life of the process
    if (!dwm) return SetAttribute{nullptr};
    return reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
  }();
  if (!set_attribute) return kCornersUnavailable;
  const DWORD kCornerPreference = 33;
  const INT32 kRound = 2;
  return static_cast<long>(set_attribute(reinterpret_cast<HWND>(window), kCornerPreference, &kRound, sizeof kRound));
}

}  // namespace qv::api
