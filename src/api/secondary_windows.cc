// The dashboard and suggested-deck windows: standalone web-view windows that
// share the overlay's bridge. The bridge keeps no reference to them; every
// operation finds its window again in the web view's list by title.
#include <pybind11/pybind11.h>

#include <chrono>
#include <string>
#include <thread>

#include "api/bridge.h"
#include "api/desktop_windows.h"
#include "api/page_address.h"
#include "common/python/calls.h"
#include "common/python/daemon_exit.h"
#include "common/python/dict_access.h"
#include "common/python/guarded_step.h"
#include "common/python/os_files.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv::api {

namespace {

struct SecondaryWindow {
  const char* title;
  const char* page;  // under the bundle's "ui" folder
  int width, height;
  int min_width, min_height;
  bool easy_drag;  // the dashboard's page drags its window itself
  const char* open_failed;
  const char* close_failed;
};

constexpr SecondaryWindow kDashboard{"Quorvane \xE2\x80\x94 Dashboard", "dock.html", 960, 740, 820, 600, false,
                                     "[api] open_dock_window failed: ", "[api] close_dock_window failed: "};
constexpr SecondaryWindow kSuggestedDeck{"Quorvane \xE2\x80\x94 Suggested deck", "poolwright.html", 820, 820, 700, 560,
                                         true, "[api] open_poolwright_window failed: ",
                                         "[api] close_poolwright_window failed: "};

constexpr const char* kBackground = "#11141a";
constexpr int kHandleAttempts = 10;
constexpr std::chrono::milliseconds kHandlePause{50};

// The first open window whose title begins with `title`, case included; a
// window without a title is never taken. None when there is no such window.
py::object find_window_by_title(const char* title) {
  py::str prefix(title);
  for (py::handle window : qv::list_snapshot(py::module_::import("webview").attr("windows"))) {
    py::object text = qv::attr_or_none(window, "title");
    if (!PyUnicode_Check(text.ptr())) continue;
    Py_ssize_t match = PyUnicode_Tailmatch(text.ptr(), prefix.ptr(), 0, PY_SSIZE_T_MAX, -1);
    if (match < 0) throw py::error_already_set();
    if (match) return py::reinterpret_borrow<py::object>(window);
  }
  return py::none();
}

// The page's file:/// address, percent-encoded from the path's own bytes.
py::str page_address(const char* page) {
  py::module_ os = py::module_::import("os");
  py::object bundle = qv::call_method(sibling("paths"), "_bundled_dir");
  py::object path = os.attr("path").attr("abspath")(os.attr("path").attr("join")(bundle, "ui", page));
  py::object slashed = qv::call_method(path, "replace", os.attr("sep"), "/");
  std::string bytes = qv::path_bytes(slashed, qv::NulInPath::kept);
  return py::str(file_url(bytes));
}

// The window's chrome is set through its native handle once its page has
// loaded, and again at every later load of that window.
void add_chrome_on_load(py::object self, py::object window, const char* title) {
  py::object handler = py::module_::import("functools").attr("partial")(self.attr("_set_secondary_window_icon"),
                                                                        py::str(title));
  // pywebview keeps a window's events in window.events from version 4 on,
  // and on the window itself before.
  py::object events = qv::attr_or_none(window, "events");
  if (events.is_none()) events = window;
  py::object loaded = events.attr("loaded");
  PyObject* added = PyNumber_InPlaceAdd(loaded.ptr(), handler.ptr());
  if (!added) throw py::error_already_set();
  py::setattr(events, "loaded", py::reinterpret_steal<py::object>(added));
}

bool open_window(py::object self, const SecondaryWindow& kind) {
  bool opened = false;
  qv::run_guarded(kind.open_failed, [&] {
    py::object existing = find_window_by_title(kind.title);
    // A window that cannot be shown any more is left be; a new one takes its place.
    if (!existing.is_none() && qv::run_quietly([&] { qv::call_method(existing, "show"); })) {
      opened = true;
      return;
    }
    py::str url = page_address(kind.page);
    py::object window = qv::call_with_keywords(
        py::module_::import("webview").attr("create_window"),
        {{"title", py::str(kind.title)}, {"url", url}, {"js_api", self}, {"width", py::int_(kind.width)},
         {"height", py::int_(kind.height)}, {"resizable", Py_True}, {"on_top", Py_False},
         {"background_color", py::str(kBackground)}, {"frameless", Py_True}, {"easy_drag", py::bool_(kind.easy_drag)},
         {"min_size", py::make_tuple(kind.min_width, kind.min_height)}});
    if (window.is_none()) return;  // no window came up: not a success
    qv::run_quietly([&] { add_chrome_on_load(self, window, kind.title); });
    opened = true;
  });
  return opened;
}

bool close_window(const SecondaryWindow& kind) {
  bool closed = false;
  qv::run_guarded(kind.close_failed, [&] {
    py::object window = find_window_by_title(kind.title);
    if (window.is_none()) return;
    qv::call_method(window, "destroy");
    closed = true;
  });
  return closed;
}

py::dict dock_window_pos(py::object) {
  py::dict pos;
  pos["x"] = 0;
  pos["y"] = 0;
  qv::run_guarded("[api] get_dock_window_pos failed: ", [&] {
    py::object window = find_window_by_title(kDashboard.title);
    if (window.is_none()) return;
    py::object x = qv::py_int(window.attr("x")), y = qv::py_int(window.attr("y"));
    pos["x"] = x;
    pos["y"] = y;
  });
  return pos;
}

void move_dock_window(py::object, py::object x, py::object y) {
  qv::run_guarded("[api] move_dock_window failed: ", [&] {
    py::object window = find_window_by_title(kDashboard.title);
    if (!window.is_none()) qv::call_method(window, "move", qv::py_int(x), qv::py_int(y));
  });
}

// The handle appears a moment after the page's loaded event: a few short tries.
WindowHandle wait_for_handle(const std::string& title) {
  for (int attempt = 0; attempt < kHandleAttempts; ++attempt) {
    WindowHandle handle = find_window(title);
    if (handle != 0) return handle;
    qv::without_gil([] { std::this_thread::sleep_for(kHandlePause); });
  }
  return 0;
}

void set_secondary_window_chrome(py::object, py::object title_prefix) {
  qv::run_guarded("[api] secondary window chrome set failed: ", [&] {
    py::object os_path = py::module_::import("os").attr("path");
    py::object bundle = qv::call_method(sibling("paths"), "_bundled_dir");
    py::object icon = os_path.attr("join")(bundle, "branding", "logo-icon.ico");
    py::object win32 = sibling("win32");
    py::object set_icon = win32.attr("set_window_icon");
    py::object set_dark_titlebar = win32.attr("set_window_dark_titlebar");
    py::object enable_frameless_resize = win32.attr("enable_frameless_resize");
    py::object set_border_color = win32.attr("set_window_border_color");
    WindowHandle found = wait_for_handle(qv::utf8(title_prefix));
    if (found == 0) return;
    py::int_ handle(found);
    if (qv::is_truthy(os_path.attr("exists")(icon))) qv::call(set_icon, handle, icon);
    qv::call(set_dark_titlebar, handle, true);
    qv::call(enable_frameless_resize, handle);
    qv::call(set_border_color, handle, kBackground);
  });
}

}  // namespace

void add_secondary_window_methods(py::dict& ns) {
  add_method(ns, "open_dock_window", "", [](py::object self) { return open_window(self, kDashboard); });
  add_method(ns, "get_dock_window_pos", "", &dock_window_pos);
  add_method(ns, "move_dock_window", "x, y", &move_dock_window, py::arg("x"), py::arg("y"));
  add_method(ns, "close_dock_window", "", [](py::object) { return close_window(kDashboard); });
  add_method(ns, "open_poolwright_window", "", [](py::object self) { return open_window(self, kSuggestedDeck); });
  add_method(ns, "close_poolwright_window", "", [](py::object) { return close_window(kSuggestedDeck); });
  add_method(ns, "_set_secondary_window_icon", "title_prefix", &set_secondary_window_chrome, py::arg("title_prefix"));
}

}  // namespace qv::api
