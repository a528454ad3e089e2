// The bridge class `Api` of service.api: the one object through which the
// web-view pages reach the system. module.cc makes the class from groups of
// methods; each group lives in its own file and adds its methods to the class
// namespace through one add_*_methods function. Methods reach the bridge's
// collaborators and each other through Python attributes, so the host and
// tests see, and may replace, exactly what the pages use.
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

#include "common/python/thread_class.h"

namespace qv::api {

// An attribute of the module service.api: its constants and the names it
// binds from sibling modules are read at each use, so the host and tests can
// replace them.
pybind11::object module_attr(const char* name);

// A sibling module of the package (paths, win32, ...) as sys.modules holds it
// at the moment of use; imported then when it is missing.
pybind11::object sibling(const char* name);

// Adds the method `name(self, params)` to the class namespace; pywebview sees
// it as a method with exactly those parameters.
template <typename Func, typename... Extra>
void add_method(pybind11::dict& ns, const char* name, const char* params, Func&& f, const Extra&... extra) {
  ns[name] = qv::make_method(name, params, std::forward<Func>(f), pybind11::arg("self"), extra...);
}

// Adds the module-level function described by `signature_doc`, which opens
// with its text signature ("name(params)\n--\n\n") so that inspect reads
// the parameters.
template <typename Func, typename... Extra>
void add_function(pybind11::module_& m, const char* name, const char* signature_doc, Func&& f, const Extra&... extra) {
  pybind11::options options;
  options.disable_function_signatures();
  m.def(name, std::forward<Func>(f), signature_doc, extra...);
}

// The groups of methods, one file each.
void add_collaborator_methods(pybind11::dict& ns);      // bridge_core.cc
void add_settings_methods(pybind11::dict& ns);          // settings_methods.cc
void add_match_methods(pybind11::dict& ns);             // match_methods.cc
void add_window_methods(pybind11::dict& ns);            // window_methods.cc
void add_secondary_window_methods(pybind11::dict& ns);  // secondary_windows.cc
void add_sideboard_guide_methods(pybind11::dict& ns);   // sideboard_guide.cc
void add_service_facade_methods(pybind11::dict& ns);    // service_facades.cc
void add_player_history_methods(pybind11::dict& ns);    // player_history.cc
void add_card_methods(pybind11::dict& ns);              // card_methods.cc
void add_past_draft_methods(pybind11::dict& ns);        // past_drafts.cc
void add_deck_suggestion_methods(pybind11::dict& ns);   // deck_suggestion_methods.cc
void add_sideboard_methods(pybind11::dict& ns);         // sideboard_methods.cc

// The module's logo functions (bridge_core.cc).
void add_logo_functions(pybind11::module_& m);
// The card views of the module (card_methods.cc) and its view of a stored draft (past_drafts.cc).
void add_card_functions(pybind11::module_& m);
void add_past_draft_functions(pybind11::module_& m);

// The module constants of the player history: the backend's base address and
// the request time-out (player_history.cc).
void add_player_history_constants(pybind11::module_& m);

}  // namespace qv::api
