// Past drafts and match history: the drafts the draft store keeps, one of
// them as a view with a row per pick (the card taken and the cards passed
// on), and the local player's past matches from the history module. Only
// the calls into the store and the history module are guarded.
#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>

#include "api/bridge.h"
#include "api/draft_token.h"
#include "api/pick_place.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/guarded_step.h"
#include "common/python/text.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv::api {

namespace {

constexpr const char* kDraftHeader[] = {"draft_token", "draft_set", "started_at", "updated_at", "status"};

bool equals(py::handle a, py::handle b) { return qv::py_compare(a, b, Py_EQ); }

// The number of cards seen at the first snapshot of a first pick that holds
// any, or 0 when none does.
std::size_t first_pick_cards_seen(const py::list& snapshots) {
  py::int_ first_pick(1);
  for (py::handle snapshot : snapshots) {
    if (!equals(qv::get_or_none(snapshot, "pick_num"), first_pick)) continue;
    py::object seen = qv::get_or_none(snapshot, "cards_seen");
    if (!qv::is_truthy(seen)) continue;
    Py_ssize_t count = PyObject_Size(seen.ptr());
    if (count < 0) throw py::error_already_set();
    if (count > 0) return static_cast<std::size_t>(count);
  }
  return 0;
}

py::dict enrich_draft_payload(py::object payload) {
  py::list picks = qv::items_or_none(qv::get_or_none(payload, "draft_picks_made"));
  py::list snapshots = qv::items_or_none(qv::get_or_none(payload, "draft_pack_history"));
  py::dict by_pick;  // (pack_num, pick_num) as stored -> the last snapshot of that pick
  for (py::handle snapshot : snapshots)
    by_pick[py::make_tuple(qv::get_or_none(snapshot, "pack_num"), qv::get_or_none(snapshot, "pick_num"))] = snapshot;
  std::size_t size = pack_size(first_pick_cards_seen(snapshots));

  py::object resolve_card = module_attr("_resolve_card");
  py::list rows;
  std::size_t position = 0;
  for (py::handle picked : picks) {
    PickPlace place = place_of_pick(position++, size);
    py::int_ pack_num(place.pack_num), pick_num(place.pick_num);
    py::dict row;
    row["pack_num"] = pack_num;
    row["pick_num"] = pick_num;
    row["picked"] = resolve_card(picked);
    py::list passed;
    py::object snapshot = qv::dict_lookup(by_pick, py::make_tuple(pack_num, pick_num));
    if (qv::is_truthy(snapshot)) {
      // Every copy of the picked card is left out, a second one included.
      for (py::handle card : qv::items_or_none(qv::get_or_none(snapshot, "cards_seen")))
        if (!equals(card, picked)) passed.append(resolve_card(card));
    }
    row["passed"] = passed;
    rows.append(row);
  }

  py::dict view;
  for (const char* key : kDraftHeader) view[key] = qv::get_or(payload, key, py::str(""));
  view["picks"] = rows;
  return view;
}

py::object list_past_drafts(py::object self) {
  py::object store = self.attr("_draft_store");
  py::object drafts = py::list();
  if (store.is_none()) return drafts;
  qv::run_guarded("[api] list_past_drafts failed: ", [&] { drafts = qv::call_method(store, "list_drafts"); });
  return drafts;
}

// The token as the store gets it, str(token), or nothing when it is not a
// plain token: a page must not steer the store to another file.
std::optional<py::str> store_token(py::handle token) {
  py::str text = py::reinterpret_steal<py::str>(PyObject_Str(token.ptr()));
  if (!text) throw py::error_already_set();
  std::optional<std::string_view> ascii = qv::ascii_view(text);
  if (!ascii || !is_plain_draft_token(*ascii)) return std::nullopt;
  return text;
}

py::object get_past_draft(py::object self, py::object token) {
  py::object store = self.attr("_draft_store");
  if (store.is_none() || !qv::is_truthy(token)) return py::none();
  py::object record;
  qv::run_guarded("[api] get_past_draft failed: ", [&] {
    if (std::optional<py::str> text = store_token(token)) record = qv::call_method(store, "load_draft", *text);
  });
  if (!qv::is_truthy(record)) return py::none();
  return qv::call(module_attr("_enrich_draft_payload"), record);
}

py::object get_match_history(py::object self) {
  // The deck state is read once: the active match may change meanwhile.
  py::object deck_state = self.attr("deck_state");
  py::object player = py::str("");
  if (!deck_state.is_none()) player = qv::either(deck_state.attr("local_player"), py::str(""));
  if (!qv::is_truthy(player)) {
    py::object username = qv::get_or_none(qv::call_method(self, "_config"), "username");
    player = qv::is_truthy(username) ? qv::call_method(username, "strip") : py::object(py::str(""));
  }
  py::object list_matches = sibling("history").attr("list_matches");
  py::object matches = py::list();
  qv::run_guarded("[api] get_match_history failed: ", [&] { matches = qv::call(list_matches, player); });
  return matches;
}

}  // namespace

void add_past_draft_functions(py::module_& m) {
  qv::def_function(m, "_enrich_draft_payload", "payload",
                   "The view of a stored draft: its header and one row per pick with the card taken and the cards "
                   "passed on.",
                   &enrich_draft_payload, py::arg("payload"));
}

void add_past_draft_methods(py::dict& ns) {
  add_method(ns, "list_past_drafts", "", &list_past_drafts);
  add_method(ns, "get_past_draft", "token", &get_past_draft, py::arg("token"));
  add_method(ns, "get_match_history", "", &get_match_history);
}

}  // namespace qv::api
