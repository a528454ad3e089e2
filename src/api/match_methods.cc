// Deck state, match list and quit: the live state of the match on screen,
// the matches the registry follows (the overlay's match switcher), the pages'
// liveness probe, and the user's explicit quit.
#include <pybind11/pybind11.h>

#include <cstdio>
#include <string>

#include "api/bridge.h"
#include "api/player_history.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/guarded_step.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv::api {

namespace {

// The services that hold unsaved data, in the order they are stopped at quit.
constexpr const char* kShutdownOrder[] = {"_telemetry", "_draft_store", "_auth_mgr"};

// With no live deck state the module-level _STUB_DECK value is returned instead of a snapshot.
py::object deck_snapshot(py::object self) {
  py::object deck_state = self.attr("deck_state");
  if (deck_state.is_none()) return module_attr("_STUB_DECK");
  return qv::call_method(deck_state, "to_dict");
}

// The one shape of a match-list answer, used both when there is no routebook and after walking the
// matches.
py::dict match_list(py::object active_uuid, py::object count, py::list rows) {
  py::dict list;
  list["active_uuid"] = active_uuid;
  list["count"] = count;
  list["matches"] = rows;
  return list;
}

// The archetype of the opponent's newest recorded event in the player-history
// cache, or "".
py::object cached_archetype(py::handle cache, py::handle opponent_name) {
  // The cached value is indexed at 1 for the answer that holds "data"; any falsy step along the
  // way gives "".
  py::object cached = qv::get_or_none(cache, player_history_key(opponent_name));
  if (!qv::is_truthy(cached)) return py::str("");
  py::object data = qv::get_or_none(cached[py::int_(1)], "data");
  if (!qv::is_truthy(data)) return py::str("");
  py::object entries = qv::get_or_none(data, "entries");
  if (!qv::is_truthy(entries)) return py::str("");
  py::object newest = newest_history_entry(entries);
  // A null handle means the entries held no newest entry.
  if (!newest) return py::str("");
  return qv::either(qv::get_or_none(newest, "archetype"), py::str(""));
}

py::dict get_match_list(py::object self) {
  py::object routebook = self.attr("_routebook");
  // No routebook means no active match, a count of 0 and no rows.
  if (routebook.is_none()) return match_list(py::none(), py::int_(0), py::list());
  py::object active_uuid = routebook.attr("active_uuid");
  // The host's dispatcher adds matches from its own thread: walk a copy.
  auto matches = qv::items_snapshot(routebook.attr("all_matches"));
  py::object cache = self.attr("_player_history_cache");
  py::list rows;
  // Each match yields a row even when its to_dict fails or returns a non-dict or empty value: the
  // snapshot then stays an empty dict and the names come out as "".
  for (const auto& [uuid, deck_state] : matches) {
    py::object snapshot = py::dict();
    qv::run_quietly([&] {
      py::object taken = qv::call_method(deck_state, "to_dict");
      if (PyDict_Check(taken.ptr()) && qv::is_truthy(taken)) snapshot = taken;
    });
    py::object name = qv::get_or_none(snapshot, "opponent_name");
    if (!qv::is_truthy(name)) name = py::str("");
    py::object archetype = py::str("");
    // The cache is consulted only for a named opponent, and any failure there leaves the archetype
    // "".
    if (qv::is_truthy(name)) qv::run_quietly([&] { archetype = cached_archetype(cache, name); });
    bool active = qv::py_compare(uuid, active_uuid, Py_EQ);
    py::dict row;
    row["uuid"] = uuid;
    row["opponent_name"] = name;
    row["opponent_archetype"] = archetype;
    row["is_active"] = py::bool_(active);
    rows.append(row);
  }
  // The count is the routebook's own match_count, read after the walk, not the number of rows.
  return match_list(active_uuid, routebook.attr("match_count"), rows);
}

py::object set_active_match(py::object self, py::object uuid) {
  py::object routebook = self.attr("_routebook");
  // Only a non-empty string reaches set_active; anything else changes nothing, and the current
  // list is returned either way.
  if (!routebook.is_none() && PyUnicode_Check(uuid.ptr()) && PyUnicode_GetLength(uuid.ptr()) > 0)
    qv::call_method(routebook, "set_active", uuid);
  // Going through the object's method lets an override of get_match_list answer here.
  return qv::call_method(self, "get_match_list");
}

py::object current_deck_name(py::object self) {
  py::object deck_state = self.attr("deck_state");
  if (deck_state.is_none()) return py::str("");
  return deck_state.attr("deck_name");
}

py::object session_record(py::object self) {
  py::object deck_state = self.attr("deck_state");
  if (!deck_state.is_none()) return qv::call_method(deck_state, "get_session_record");
  // Without deck state the record is zero wins and zero losses.
  py::dict record;
  record["wins"] = 0;
  record["losses"] = 0;
  return record;
}

py::str ping(py::object) {
  py::object now = py::module_::import("time").attr("localtime")();
  // Sixteen bytes hold the eight characters of HH:MM:SS and the terminating NUL.
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", static_cast<int>(qv::py_int_value(now.attr("tm_hour"))),
                static_cast<int>(qv::py_int_value(now.attr("tm_min"))),
                static_cast<int>(qv::py_int_value(now.attr("tm_sec"))));
  return py::str(std::string("bridge ok \xC2\xB7 ") + clock);
}

void shutdown_services(py::object self) {
  for (const char* name : kShutdownOrder) {
    py::object service = qv::attr_or_none(self, name);
    if (service.is_none()) continue;
    // Services stop in kShutdownOrder; an absent one is skipped, and one that fails prints its
    // line without keeping the later ones from stopping.
    qv::run_guarded(std::string("[api] shutdown ") + name + " failed: ", [&] { qv::call_method(service, "stop"); });
  }
}

void quit_app(py::object self) {
  // Services holding unsaved data stop before any window goes away.
  qv::call_method(self, "_shutdown_services");
  py::object tray = qv::attr_or_none(self, "_tray");
  if (!tray.is_none()) qv::run_quietly([&] { qv::call_method(tray, "stop"); });
  // destroyed is false only when listing the webview windows fails; a single window's failed
  // destroy is swallowed and still counts as finished.
  bool destroyed = qv::run_quietly([&] {
    py::list windows = qv::list_snapshot(py::module_::import("webview").attr("windows"));
    for (py::handle window : windows) qv::run_quietly([&] { qv::call_method(window, "destroy"); });
  });
  if (!destroyed) {
    py::object window = self.attr("_window");
    // Only then is the window kept on the object destroyed, and a failure here is not caught.
    if (!window.is_none()) qv::call_method(window, "destroy");
  }
}

}  // namespace

void add_match_methods(py::dict& ns) {
  add_method(ns, "get_deck_state", "", &deck_snapshot);
  add_method(ns, "get_match_list", "", &get_match_list);
  add_method(ns, "set_active_match", "uuid", &set_active_match, py::arg("uuid"));
  add_method(ns, "get_current_deck_name", "", &current_deck_name);
  add_method(ns, "get_session_record", "", &session_record);
  // The turn indicator is always an empty string.
  add_method(ns, "get_turn_indicator", "", [](py::object) { return py::str(""); });
  add_method(ns, "ping", "", &ping);
  add_method(ns, "quit_app", "", &quit_app);
  add_method(ns, "_shutdown_services", "", &shutdown_services);
}

}  // namespace qv::api
