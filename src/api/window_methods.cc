// The overlay's own window (position, size, compact mode, close to tray,
// round corners) and the log-watch status the dashboard shows.
#include <pybind11/pybind11.h>

#include <vector>

#include "api/bridge.h"
#include "api/desktop_windows.h"
#include "api/log_age.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/guarded_step.h"
#include "common/python/values.h"
#include "common/python/wall_clock.h"

namespace py = pybind11;

namespace qv::api {

namespace {

py::dict window_pos(py::object x, py::object y) {
  py::dict pos;
  pos["x"] = x;
  pos["y"] = y;
  return pos;
}

// Without a window the position reads as 0, 0 rather than failing, so the caller always gets both
// keys.
py::dict get_window_pos(py::object self) {
  py::object window = self.attr("_window");
  if (window.is_none()) return window_pos(py::int_(0), py::int_(0));
  return window_pos(window.attr("x"), window.attr("y"));
}

// Does nothing while there is no window; both coordinates go through py_int before the move,
// inside run_quietly.
void move_window(py::object self, py::object x, py::object y) {
  py::object window = self.attr("_window");
  if (window.is_none()) return;
  qv::run_quietly([&] { qv::call_method(window, "move", qv::py_int(x), qv::py_int(y)); });
}

// Does nothing while there is no window.
void resize_window(py::object self, py::object width, py::object height) {
  py::object window = self.attr("_window");
  if (window.is_none()) return;
  qv::run_guarded("[api] resize_window failed: ", [&] {
    // A false width (0, None, "") keeps the window's own.
    py::object new_width = qv::is_truthy(width) ? py::object(qv::py_int(width)) : window.attr("width");
    py::object new_height = qv::py_int(height);
    qv::call_method(window, "resize", new_width, new_height);
  });
}

// Acts on the anchor, not the window. The flag is turned into a real bool first, so 0, None and ""
// all mean expanded. Nothing wraps this call, so an error from the anchor reaches the caller.
void set_collapsed(py::object self, py::object collapsed) {
  py::object anchor = self.attr("_anchor");
  if (anchor.is_none()) return;
  qv::call_method(anchor, "set_collapsed", py::bool_(qv::is_truthy(collapsed)));
}

// With a tray icon to bring it back, closing only hides the overlay; without
// one it is destroyed, so the user is never left with an unreachable window.
void close_app(py::object self) {
  py::object window = self.attr("_window");
  if (window.is_none()) return;
  py::object tray = qv::attr_or_none(self, "_tray");
  // A tray counts only when both _tray and its _icon are set; attr_or_none treats a missing
  // attribute like None.
  if (!tray.is_none() && !qv::attr_or_none(tray, "_icon").is_none()) {
    auto hide = [&] { qv::call_method(window, "hide"); };
    // Returns only when the hide succeeded; a failed hide goes on to destroy.
    if (qv::run_guarded("[api] hide-to-tray failed, falling back to destroy: ", hide)) return;
  }
  qv::call_method(window, "destroy");
}

// A false handle (0 or None) returns false without trying.
bool round_corners(py::object self) {
  py::object handle = qv::call_method(self, "_get_hwnd");
  if (!qv::is_truthy(handle)) return false;
  bool accepted = false;
  // accepted is set only when the call completes, and only a result of 0 counts, so any failure
  // leaves false.
  qv::run_quietly([&] { accepted = round_window_corners(qv::py_int_value(handle)) == 0; });
  return accepted;
}

// A file's modification time, or 0.0 when the system cannot tell it (the
// file went away meanwhile, no access).
double mtime_or_zero(py::handle path) {
  try {
    return qv::py_float_value(py::module_::import("os").attr("path").attr("getmtime")(path));
  } catch (py::error_already_set& e) {
    // Only OSError and its subclasses, such as a missing file or denied access, become 0.0; any
    // other error propagates.
    if (!e.matches(PyExc_OSError)) throw;
    return 0.0;
  }
}

py::dict log_watch_status(bool found, py::object path, bool watching, long long age) {
  py::dict status;
  status["found"] = found;
  status["path"] = path;
  status["watching"] = watching;
  status["latest_log_age_s"] = age;
  return status;
}

// The default status (nothing found, not watching) is what a failure inside the guarded step
// returns. Reading the paths attributes is outside the guard, so errors there propagate.
py::dict get_log_watch_status(py::object) {
  py::object paths = sibling("paths");
  py::object pattern = paths.attr("PATTERN");
  py::object dir_glob = paths.attr("WATCH_DIR_GLOB");
  py::dict status = log_watch_status(false, py::str(""), false, kNoLogAge);
  qv::run_guarded("[api] get_log_watch_status failed: ", [&] {
    py::object os_path = py::module_::import("os").attr("path");
    py::list logs = qv::list_snapshot(py::module_::import("glob").attr("glob")(os_path.attr("join")(dir_glob, pattern)));
    bool found = !logs.empty();
    std::vector<double> mtimes;
    // A log that vanished between the glob and this read still counts, with mtime 0.0.
    for (py::handle log : logs) mtimes.push_back(mtime_or_zero(log));
    long long age = newest_log_age_s(mtimes, [] { return qv::wall_clock_now(); });
    status = log_watch_status(found, found ? py::object(os_path.attr("dirname")(dir_glob)) : py::str(""), true, age);
  });
  return status;
}

}  // namespace

// try_dwm_round_corners is the Python name of round_corners; the other six keep their C++ names.
void add_window_methods(py::dict& ns) {
  add_method(ns, "get_window_pos", "", &get_window_pos);
  add_method(ns, "move_window", "x, y", &move_window, py::arg("x"), py::arg("y"));
  add_method(ns, "resize_window", "width, height", &resize_window, py::arg("width"), py::arg("height"));
  add_method(ns, "set_collapsed", "collapsed", &set_collapsed, py::arg("collapsed"));
  add_method(ns, "close_app", "", &close_app);
  add_method(ns, "try_dwm_round_corners", "", &round_corners);
  add_method(ns, "get_log_watch_status", "", &get_log_watch_status);
}

}  // namespace qv::api
