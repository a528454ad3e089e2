// The extension module service.api: the names it binds from the host's
// sibling modules, its constants, and the bridge class Api assembled from its
// groups of methods.
#include <pybind11/pybind11.h>

#include "api/bridge.h"
#include "common/python/http.h"
#include "common/python/module_constants.h"
#include "common/python/plain_class.h"
#include "common/python/sibling_import.h"
#include "common/python/standard_modules.h"

#ifndef _WIN32
#include "api/desktop_windows.h"
#endif

namespace py = pybind11;

namespace qv::api {

namespace {

qv::ModuleAttrs g_attrs;  // this module's constants and sibling names

// What the bridge's methods use besides the HTTP code's modules, imported with
// the module (importlib: the siblings looked up in calls; time: the wall
// clock). The web view is imported in the calls that use it: the module loads
// where none is installed.
constexpr const char* kStandardModules[] = {"functools", "glob", "importlib", "json", "os",
                                            "re", "socket", "time", "webbrowser"};

void bind_siblings(py::module_& m) {
  py::object branding = qv::import_sibling(m, "branding");
  for (const char* name : {"APP_NAME", "APP_TAGLINE", "APP_WEBSITE", "APP_TERMS_URL", "APP_PRIVACY_URL",
                           "__version__"})
    m.attr(name) = branding.attr(name);
  py::object config = qv::import_sibling(m, "config");
  m.attr("load_config") = config.attr("load_config");
  m.attr("save_config") = config.attr("save_config");
  m.attr("_bundled_dir") = qv::import_sibling(m, "paths").attr("_bundled_dir");
}

// What get_deck_state shows while there is no deck state: one dictionary,
// the same instance every time.
py::dict stub_deck() {
  py::dict deck;
  deck["deck_name"] = "";
  deck["library_count"] = 0;
  deck["lands_left"] = py::none();
  deck["lands_total"] = py::none();
  deck["in_hand"] = 0;
  deck["main"] = py::list();
  deck["side"] = py::list();
  deck["is_stub"] = true;
  return deck;
}

#ifndef _WIN32
// service.api._desktop: the stand-in desktop that answers the bridge's
// window calls off Windows, for the tests and the stand-in host.
void add_stand_in_desktop(py::module_& m) {
  py::module_ desk = m.def_submodule("_desktop", "The stand-in desktop that answers window calls off Windows.");
  desk.def("set_window", &stand_in::set_window, py::arg("title"), py::arg("handle"),
           "A top-level window with this title now has this handle; 0 removes it.");
  desk.def("set_corner_answer", &stand_in::set_corner_answer, py::arg("code"),
           "The result code the corner-rounding call answers from now on.");
  desk.def("reset", &stand_in::reset, "Forgets every window and answer and zeroes the counts.");
  desk.def("find_window_calls", &stand_in::find_window_calls);
  desk.def("round_corner_calls", &stand_in::round_corner_calls);
  desk.def("last_rounded", &stand_in::last_rounded);
}
#endif

}  // namespace

py::object module_attr(const char* name) { return g_attrs.get(name); }

py::object sibling(const char* name) { return qv::import_sibling(g_attrs.module(), name); }

}  // namespace qv::api

PYBIND11_MODULE(api, m) {
  using namespace qv::api;
  g_attrs.bind(m);
  qv::import_standard_modules(kStandardModules);
  qv::import_standard_modules(qv::kHttpModules);
  bind_siblings(m);
  m.attr("CURRENT_TERMS_VERSION") = "2026-05-07";
  m.attr("_STUB_DECK") = stub_deck();
  add_logo_functions(m);
  add_player_history_constants(m);
  add_card_functions(m);
  add_past_draft_functions(m);

  py::dict ns;
  ns["__doc__"] = "The bridge the web-view pages call: window.pywebview.api.<method>(...).";
  ns["WINDOW_TITLE"] = m.attr("APP_NAME");
  add_collaborator_methods(ns);
  add_settings_methods(ns);
  add_match_methods(ns);
  add_window_methods(ns);
  add_secondary_window_methods(ns);
  add_sideboard_guide_methods(ns);
  add_service_facade_methods(ns);
  add_player_history_methods(ns);
  add_card_methods(ns);
  add_past_draft_methods(ns);
  add_deck_suggestion_methods(ns);
  add_sideboard_methods(ns);
  qv::make_plain_class(m, "Api", ns);

#ifndef _WIN32
  add_stand_in_desktop(m);
#endif
}
