// The service facades: thin methods through which the pages reach the
// services the host hands in (update checker, telemetry collector, sign-in
// manager, game record store, Twitch channel link). Each reads its
// collaborator afresh on every call, forwards one call and hands the answer
// on unchanged; a missing collaborator gives a fixed fallback instead, so a
// page never has to handle a missing service.
#include <pybind11/pybind11.h>

#include <initializer_list>
#include <utility>

#include "api/bridge.h"
#include "common/python/calls.h"
#include "common/python/guarded_step.h"
#include "common/python/values.h"
#include "common/python/sign_in_answers.h"
#include "tallyhall/overview_fields.h"

namespace py = pybind11;

namespace qv::api {

namespace {

// A fallback answer: a new dictionary on every call.
py::dict answer(std::initializer_list<std::pair<const char*, py::object>> items) {
  py::dict d;
  for (const auto& [key, value] : items) d[key] = value;
  return d;
}

py::dict idle_flow() { return answer({{"state", qv::flow_state_text(qv::SignInFlowState::kIdle)}}); }

// Most collaborators count as missing when false in a truth test; the Twitch
// link object only when it is None.
enum class Missing { when_false, when_none };

bool present(py::handle collaborator, Missing missing) {
  return missing == Missing::when_none ? !collaborator.is_none() : qv::is_truthy(collaborator);
}

// A facade that forwards one call without arguments and returns its answer.
struct Forward {
  const char* method;
  const char* attribute;
  const char* call;
  Missing missing;
  py::dict (*fallback)();
};

const Forward kForwards[] = {
    {"get_auth_status", "_auth_mgr", "signed_in_status", Missing::when_false, &qv::signed_out_status},
    {"get_login_flow", "_auth_mgr", "device_flow_status", Missing::when_false, &idle_flow},
    {"cancel_login", "_auth_mgr", "cancel_device_flow", Missing::when_false, &idle_flow},
    {"refresh_auth", "_auth_mgr", "refresh_me", Missing::when_false, &qv::signed_out_status},
    {"start_twitch_link", "_twitch_link", "start_flow", Missing::when_none,
     [] { return answer({{"state", py::str("error")}, {"error", py::str("unavailable")}}); }},
    {"get_twitch_link_flow", "_twitch_link", "get_flow", Missing::when_none, &idle_flow},
    {"cancel_twitch_link", "_twitch_link", "cancel_flow", Missing::when_none, &idle_flow},
    {"get_twitch_link_status", "_twitch_link", "get_status", Missing::when_none,
     [] { return answer({{"linked", py::bool_(false)}, {"reason", py::str("unavailable")}}); }},
    {"unlink_twitch_channel", "_twitch_link", "unlink", Missing::when_none,
     [] { return answer({{"ok", py::bool_(false)}}); }},
};

py::object get_update_info(py::object self) {
  py::object update = py::none();
  qv::run_guarded("[api] get_update_info failed: ", [&] {
    py::object updater = self.attr("_updater");
    if (qv::is_truthy(updater)) update = qv::call_method(updater, "get_known_update");
  });
  return update;
}

void dismiss_update(py::object self, py::object version) {
  qv::run_guarded("[api] dismiss_update failed: ", [&] {
    py::object updater = self.attr("_updater");
    if (qv::is_truthy(updater)) qv::call_method(updater, "dismiss_version", py::str(version));
  });
}

py::dict telemetry_status(py::object self) {
  py::object telemetry = self.attr("_telemetry");
  if (!qv::is_truthy(telemetry))
    return answer({{"enabled", py::bool_(false)}, {"available", py::bool_(false)}});
  return answer({{"enabled", qv::call_method(telemetry, "is_enabled")}, {"available", py::bool_(true)}});
}

py::object set_telemetry_enabled(py::object self, py::object enabled) {
  py::object telemetry = self.attr("_telemetry");
  if (qv::is_truthy(telemetry)) qv::call_method(telemetry, "set_enabled", py::bool_(qv::is_truthy(enabled)));
  return qv::call_method(self, "get_telemetry_status");
}

// The computer's name as the sign-in page shows it to the user; "Desktop"
// when the system gives none.
py::object device_name() {
  py::object name = py::none();
  qv::run_quietly([&] { name = py::module_::import("socket").attr("gethostname")(); });
  return qv::either(name, py::str("Desktop"));
}

py::object start_login(py::object self) {
  py::object auth_mgr = self.attr("_auth_mgr");
  if (!qv::is_truthy(auth_mgr)) {
    return answer({{"state", qv::flow_state_text(qv::SignInFlowState::kError)}, {"error", py::str("auth disabled")}});
  }
  return qv::call_with_keywords(auth_mgr.attr("start_device_flow"),
                                {{"device_name", device_name()}, {"open_browser", Py_True}});
}

py::object logout(py::object self) {
  py::object auth_mgr = self.attr("_auth_mgr");
  if (!qv::is_truthy(auth_mgr)) return qv::signed_out_status();
  qv::call_method(auth_mgr, "logout");
  return qv::call_method(auth_mgr, "signed_in_status");
}

py::dict get_tallyhall(py::object self, py::object your_format, py::object your_archetype) {
  py::object store = self.attr("_matchup_store");
  if (!qv::is_truthy(store)) return answer({{"total_games", py::int_(0)}, {"rows", py::list()}});
  // A false filter is no filter.
  py::object rows = qv::call_with_keywords(store.attr("aggregate"),
                                           {{"your_format", qv::either(your_format, py::none())},
                                            {"your_archetype", qv::either(your_archetype, py::none())}});
  py::object total = qv::call_method(store, "total_games");
  return answer({{"total_games", total}, {"rows", rows}});
}

py::object reset_tallyhall(py::object self) {
  py::object store = self.attr("_matchup_store");
  if (qv::is_truthy(store)) qv::call_method(store, "reset");
  return qv::call_method(self, "get_tallyhall");
}

// The overview of an empty record, in the shape the record store gives its own.
py::dict empty_overview(py::object window) {
  py::dict overview;
  for (const tallyhall::OverviewField& field : tallyhall::kOverviewFields) {
    switch (field.empty) {
      case tallyhall::EmptyValue::window: overview[field.key] = window; break;
      case tallyhall::EmptyValue::zero: overview[field.key] = py::int_(0); break;
      case tallyhall::EmptyValue::none: overview[field.key] = py::none(); break;
      case tallyhall::EmptyValue::no_streak:
        overview[field.key] = answer({{"kind", py::str("")}, {"count", py::int_(0)}});
        break;
      case tallyhall::EmptyValue::no_rows: overview[field.key] = py::list(); break;
    }
  }
  return overview;
}

// The default of the keyword `window`: a None that a caller passes goes on to
// the store as before.
py::handle window_not_given() {
  static py::handle sentinel = py::module_::import("builtins").attr("object")().release();
  return sentinel;
}

py::object get_overview_stats(py::object self, py::object time_window, py::object window) {
  if (window.is(window_not_given())) window = time_window;
  py::object store = self.attr("_matchup_store");
  if (!qv::is_truthy(store)) return empty_overview(window);
  return qv::call_with_keywords(store.attr("overview"), {{"window", window}});
}

}  // namespace

void add_service_facade_methods(py::dict& ns) {
  for (const Forward& f : kForwards) {
    add_method(ns, f.method, "", [f](py::object self) -> py::object {
      py::object collaborator = self.attr(f.attribute);
      if (!present(collaborator, f.missing)) return f.fallback();
      return qv::call_method(collaborator, f.call);
    });
  }
  add_method(ns, "get_update_info", "", &get_update_info);
  add_method(ns, "dismiss_update", "version", &dismiss_update, py::arg("version"));
  add_method(ns, "get_telemetry_status", "", &telemetry_status);
  add_method(ns, "set_telemetry_enabled", "enabled", &set_telemetry_enabled, py::arg("enabled"));
  add_method(ns, "start_login", "", &start_login);
  add_method(ns, "logout", "", &logout);
  add_method(ns, "get_tallyhall", "your_format='', your_archetype=''", &get_tallyhall,
             py::arg("your_format") = py::str(""), py::arg("your_archetype") = py::str(""));
  add_method(ns, "reset_tallyhall", "", &reset_tallyhall);
  // pywebview writes a page-side stub per method whose parameters take the
  // Python parameters' names and whose body reaches the page's global
  // `window`: a parameter of that name would hide it and break every call. The
  // page passes the time window by position; Python callers may still name it
  // `window`, which then wins.
  add_method(ns, "get_overview_stats", "time_window='all', /, *, window=None", &get_overview_stats,
             py::arg("time_window") = py::str("all"), py::pos_only(), py::kw_only(),
             py::arg("window") = window_not_given());
}

}  // namespace qv::api
