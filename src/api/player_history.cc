// The opponent's player history for the dashboard: answered from the
// bridge's cache while fresh, else asked of the backend with the user's
// sign-in token. Whatever the request yields is cached for the times of
// history_cache.h, and the archetype of the player's newest event is handed
// to the match so later advice can use it.
#include "api/player_history.h"

#include <pybind11/pybind11.h>

#include <string>

#include "api/availability_result.h"
#include "api/bridge.h"
#include "api/history_cache.h"
#include "api/opponent_key.h"
#include "common/backend_address.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/guarded_step.h"
#include "common/python/new_reference.h"
#include "common/python/finite_json.h"
#include "common/python/http.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/python/wall_clock.h"

namespace py = pybind11;

namespace qv::api {

namespace {

constexpr const char* kHistoryPath = "/api/player-history/";

// The backend's answer for `key`: {"available": True, "data": <answer>}, or
// "no_record" for status 404 and "error" for any other failure, never raised.
py::dict fetch_history(py::handle key, py::handle token) {
  py::dict answer;
  auto fetch = [&] {
    qv::HttpRequest request;
    request.method = "GET";
    request.url = qv::utf8(module_attr("BACKEND_BASE")) + kHistoryPath + qv::utf8(key);
    request.headers = {{"Accept", "application/json"}, {"Authorization", "Bearer " + qv::utf8(token)}};
    request.timeout_s = qv::py_float_value(module_attr("HTTP_TIMEOUT_S"));
    request.max_answer_bytes = qv::py_int_value(module_attr(qv::kMaxAnswerBytesName));
    qv::HttpResponse response = qv::send_http(request);
    // A redirect is never followed, so the token goes to the backend alone: no history came back.
    if (response.status >= 300) {
      answer = unavailable("error");
      return;
    }
    answer = available("data", qv::parse_finite_json(qv::to_text(response.body)));
  };
  qv::run_or_recover(fetch, [&](const qv::StepFailure& failure) {
    const py::error_already_set* error = failure.python_error();
    answer = unavailable(error && qv::is_http_error(*error, 404) ? "no_record" : "error");
  });
  return answer;
}

// The class constant that holds each time of history_cache.h.
const char* ttl_name(HistoryTtl kind) {
  return kind == HistoryTtl::kFound ? "_PLAYER_HISTORY_TTL_HIT_S" : "_PLAYER_HISTORY_TTL_MISS_S";
}

bool still_fresh(py::handle self, py::handle cached, py::handle now) {
  py::object fetched_at = cached[py::int_(0)];
  py::object result = cached[py::int_(1)];
  bool found = qv::is_truthy(qv::get_or_none(result, "available"));
  py::object age = qv::steal_or_throw(PyNumber_Subtract(now.ptr(), fetched_at.ptr()));
  return history_still_fresh(found, qv::py_float_value(age),
                             [&](HistoryTtl kind) { return qv::py_float_value(self.attr(ttl_name(kind))); });
}

bool signed_in(py::handle auth_mgr) {
  if (!qv::is_truthy(auth_mgr)) return false;
  py::object status = qv::either(qv::call_method(auth_mgr, "signed_in_status"), py::dict());
  return qv::is_truthy(qv::get_or_none(status, "signed_in"));
}

// Tells the match on screen the archetype the opponent played last.
void hand_over_archetype(py::handle self, py::handle result) {
  py::object data = qv::get_or_none(result, "data");
  if (!qv::is_truthy(data)) return;
  py::object deck_state = self.attr("deck_state");  // read once: the active match may change meanwhile
  if (deck_state.is_none()) return;
  py::object entries = qv::get_or_none(data, "entries");
  if (!qv::is_truthy(entries)) return;
  py::object newest = newest_history_entry(entries);
  if (!newest) return;
  py::object archetype = qv::get_or_none(newest, "archetype");
  if (!qv::is_truthy(archetype)) return;
  if (qv::py_compare(archetype, py::str("Unknown"), Py_EQ)) return;
  qv::run_quietly(
      [&] { qv::call_with_keywords(deck_state.attr("attach_match_archetypes"), {{"opp_archetype", archetype}}); });
}

py::object get_player_history(py::object self, py::object opponent_name) {
  py::str key = player_history_key(opponent_name);
  if (!qv::is_truthy(self.attr("_PLAYER_HISTORY_NAME_RE").attr("match")(key))) return unavailable("invalid_name");
  py::object now = qv::wall_clock_reading();
  py::object cache = self.attr("_player_history_cache");
  py::object cached = qv::get_or_none(cache, key);
  if (!cached.is_none() && still_fresh(self, cached, now)) return cached[py::int_(1)];

  py::object auth_mgr = self.attr("_auth_mgr");
  if (!signed_in(auth_mgr)) return unavailable("not_signed_in");
  py::object token = qv::call_method(auth_mgr, "get_token");
  if (!qv::is_truthy(token)) return unavailable("not_signed_in");

  py::dict result = fetch_history(key, token);
  if (PyObject_SetItem(cache.ptr(), key.ptr(), py::make_tuple(now, result).ptr()) < 0) throw py::error_already_set();
  if (qv::is_truthy(qv::get_or_none(result, "available"))) hand_over_archetype(self, result);
  return result;
}

}  // namespace

py::str player_history_key(py::handle name) {
  py::object text = qv::is_truthy(name) ? py::reinterpret_borrow<py::object>(name) : py::str("");
  if (!PyUnicode_Check(text.ptr()))
    throw py::type_error(std::string("an opponent name must be text, not ") + Py_TYPE(text.ptr())->tp_name);
  // Lone surrogates keep bytes of their own: each still becomes one "_".
  return py::str(opponent_key(qv::utf8_surrogatepass(qv::str_lower(qv::str_strip(text)))));
}

py::object newest_history_entry(py::handle entries) {
  py::object newest, newest_date;
  for (py::handle entry : qv::list_snapshot(entries)) {
    py::object date = qv::either(qv::get_or_none(entry, "event_date"), py::str(""));
    if (newest) {
      if (!qv::py_compare(date, newest_date, Py_GT)) continue;
    }
    newest = py::reinterpret_borrow<py::object>(entry);
    newest_date = date;
  }
  return newest;
}

void add_player_history_methods(py::dict& ns) {
  ns[ttl_name(HistoryTtl::kFound)] = kHistoryFoundTtlS;
  ns[ttl_name(HistoryTtl::kMiss)] = kHistoryMissTtlS;
  ns["_PLAYER_HISTORY_NAME_RE"] = py::module_::import("re").attr("compile")(history_key_pattern());
  add_method(ns, "get_player_history", "opponent_name", &get_player_history, py::arg("opponent_name"));
}

void add_player_history_constants(py::module_& m) {
  m.attr("BACKEND_BASE") = qv::kBackendBase;
  m.attr("HTTP_TIMEOUT_S") = 10;
  m.attr(qv::kMaxAnswerBytesName) = qv::kMaxAnswerBytes;
}

}  // namespace qv::api
