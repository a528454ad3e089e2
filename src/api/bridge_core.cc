// The bridge's construction, its collaborators and late binding, the deck
// state it shows, the overlay's native handle, and the logos it prepares.
#include <pybind11/pybind11.h>

#include <string>

#include "api/bridge.h"
#include "api/data_uri.h"
#include "api/desktop_windows.h"
#include "common/python/calls.h"
#include "common/python/daemon_exit.h"
#include "common/python/os_files.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv::api {

namespace {

// Stores each collaborator as an underscore attribute and sets the starting state: no picklight or
// window, a handle of 0 and empty caches. Both logo URIs are computed once here through the
// module's current logo functions, so a replaced module function is the one used.
void init_bridge(py::object self, py::object deck_state, py::object anchor, py::object telemetry,
                 py::object draft_store, py::object updater, py::object auth_mgr, py::object matchup_store,
                 py::object routebook, py::object twitch_link, py::object config) {
  // The order of these stores is the order of the instance's attributes.
  py::setattr(self, "_cfg", config);
  py::setattr(self, "_routebook", routebook);
  py::setattr(self, "_deck_state", deck_state);
  py::setattr(self, "_anchor", anchor);
  py::setattr(self, "_picklight", py::none());
  py::setattr(self, "_telemetry", telemetry);
  py::setattr(self, "_draft_store", draft_store);
  py::setattr(self, "_updater", updater);
  py::setattr(self, "_auth_mgr", auth_mgr);
  py::setattr(self, "_matchup_store", matchup_store);
  py::setattr(self, "_twitch_link", twitch_link);
  py::setattr(self, "_player_history_cache", py::dict());
  py::setattr(self, "_window", py::none());
  // A handle of 0 is falsy, so find_overlay_handle searches for the window on first use.
  py::setattr(self, "_hwnd", py::int_(0));
  py::setattr(self, "_logo_uri", qv::call(module_attr("_logo_data_uri")));
  py::setattr(self, "_mtgo_logo_uri_cache", qv::call(module_attr("_mtgo_logo_uri")));
  py::setattr(self, "_thumb_cache", py::dict());
}

// The registry's active match while a registry is held, else the fallback.
py::object read_deck_state(py::object self) {
  py::object routebook = self.attr("_routebook");
  // Only None means no registry; any other routebook, even a falsy one, takes precedence over
  // _deck_state.
  if (!routebook.is_none()) return routebook.attr("active");
  return self.attr("_deck_state");
}

py::object find_overlay_handle(py::object self) {
  py::object cached = self.attr("_hwnd");
  // A falsy cached handle counts as not found, so a lookup that gives 0 is stored but searched
  // again on the next call.
  if (qv::is_truthy(cached)) return cached;
  std::string title = qv::utf8(self.attr("WINDOW_TITLE"));
  py::int_ found(find_window(title));
  py::setattr(self, "_hwnd", found);
  return found;
}

// A logo of the bundle's "branding" folder as a PNG data URI. A file that is
// missing or cannot be read gives "": a logo is cosmetic and must never keep
// the bridge from being built.
py::str branding_data_uri(py::object filename) {
  py::module_ os = py::module_::import("os");
  py::object path = os.attr("path").attr("join")(qv::call(module_attr("_bundled_dir")), "branding", filename);
  std::string file_name = qv::path_bytes(path, qv::NulInPath::kept);
  // The file is read and encoded without the GIL; file_data_uri gives "" for a name holding NUL or
  // a file that cannot be read.
  return py::str(qv::without_gil([&] { return file_data_uri(file_name, "image/png"); }));
}

}  // namespace

void add_logo_functions(py::module_& m) {
  qv::def_function(m, "_branding_data_uri", "filename",
                   "A file of the bundle's branding folder as a PNG data URI, or \"\".", &branding_data_uri,
                   py::arg("filename"));
  // Both logos call _branding_data_uri through the module attribute, so a replacement of that
  // function serves them too.
  qv::def_function(m, "_logo_data_uri", "", "The product logo as a data URI, or \"\".",
                   [] { return qv::call(module_attr("_branding_data_uri"), "logo-icon-128.png"); });
  qv::def_function(m, "_mtgo_logo_uri", "", "The game client's wordmark as a data URI, or \"\".",
                   [] { return qv::call(module_attr("_branding_data_uri"), "mtgo-logo.png"); });
}

void add_collaborator_methods(py::dict& ns) {
  ns["__init__"] = qv::make_method(
      "__init__",
      "deck_state=None, anchor=None, telemetry=None, draft_store=None, updater=None, auth_mgr=None, "
      "matchup_store=None, routebook=None, twitch_link=None, config=None",
      &init_bridge, py::arg("self"), py::arg("deck_state") = py::none(), py::arg("anchor") = py::none(),
      py::arg("telemetry") = py::none(), py::arg("draft_store") = py::none(), py::arg("updater") = py::none(),
      py::arg("auth_mgr") = py::none(), py::arg("matchup_store") = py::none(), py::arg("routebook") = py::none(),
      py::arg("twitch_link") = py::none(), py::arg("config") = py::none());

  struct Attach {
    const char* method;
    const char* param;
    const char* attribute;
  };
  // Each entry becomes a one-parameter method that only stores its argument in the named
  // attribute; _tray is set only here, never by __init__.
  for (Attach a : {Attach{"attach_window", "window", "_window"}, Attach{"attach_anchor", "anchor", "_anchor"},
                   Attach{"attach_picklight", "picklight", "_picklight"}, Attach{"attach_tray", "tray", "_tray"},
                   Attach{"attach_telemetry", "telemetry", "_telemetry"},
                   Attach{"attach_auth", "auth_mgr", "_auth_mgr"}}) {
    // The pointer to the static string literal is copied into the lambda, so each method keeps its
    // own attribute name after the loop moves on.
    const char* attribute = a.attribute;
    add_method(ns, a.method, a.param, [attribute](py::object self, py::object value) {
      py::setattr(self, attribute, value);
    }, py::arg(a.param));
  }

  py::object fget = qv::make_method("deck_state", "", &read_deck_state, py::arg("self"));
  py::object fset = qv::make_method("deck_state", "value", [](py::object self, py::object value) {
    py::setattr(self, "_deck_state", value);
  }, py::arg("self"), py::arg("value"));
  // The setter writes only the fallback, so while a routebook is held, reading deck_state gives
  // routebook.active rather than the value just set.
  py::object property = py::module_::import("builtins").attr("property");
  ns["deck_state"] = property(fget, fset, py::none(),
                              "The deck state shown: the registry's active match while a registry is held, "
                              "else the fallback deck state.");

  add_method(ns, "_get_hwnd", "", &find_overlay_handle);
}

}  // namespace qv::api
