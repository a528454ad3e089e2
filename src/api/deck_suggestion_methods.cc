// The suggested limited deck: the current draft's picks and ratings, completed
// from the ratings provider and its per-color-pair tables, handed to the deck
// builder, and returned with the deck's paste-ready text.
#include <pybind11/pybind11.h>

#include <string>

#include "api/bridge.h"
#include "common/colors.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv::api {

namespace {

py::object ratings_provider() { return qv::call_method(sibling("scorewell"), "get_default_provider"); }

// A color pair of winlore's list as the tables key it: its letters in W, U,
// B, R, G order, the spelling the deck builder looks a table up by, whatever
// order the list writes the pair in ("GW" is asked for and kept as "WG").
// Text that is already in that order, or that holds anything but color
// letters, keeps its own object; anything but text is passed on as it is.
py::object table_key(py::handle pair) {
  auto key = py::reinterpret_borrow<py::object>(pair);
  if (!PyUnicode_Check(pair.ptr())) return key;
  std::string spelled = qv::utf8(pair);
  std::string ordered;
  char not_a_color = 0;
  if (!qv::in_color_order(spelled, ordered, not_a_color) || ordered == spelled) return key;
  return py::str(ordered);
}

// The set's per-color-pair tables, one request per pair of the list,
// kept under the pair in WUBRG order when the provider has a table for it;
// empty without a set code.
py::dict pair_tables(const py::object& set_code) {
  py::dict tables;
  if (!qv::is_truthy(set_code)) return tables;
  py::object provider = ratings_provider();
  py::object color_pairs = sibling("winlore").attr("ARCHETYPES");
  for (py::handle pair : color_pairs) {
    py::object key = table_key(pair);
    py::object table = qv::call_method(provider, "get_archetype_ratings", set_code, key);
    if (qv::is_truthy(table)) tables[key] = table;
  }
  return tables;
}

py::object get_deck_suggestion(py::object self) {
  // One read of the property: the active match may change while this runs.
  py::object deck_state = self.attr("deck_state");
  if (deck_state.is_none()) return py::none();
  py::list picks = qv::list_snapshot(deck_state.attr("draft_picks_made"));
  py::object ratings = deck_state.attr("draft_ratings");
  py::object set_code = deck_state.attr("draft_set");
  if (picks.empty()) return py::none();

  py::object poolwright = sibling("poolwright");
  if (!qv::is_truthy(ratings) && qv::is_truthy(set_code))
    ratings = qv::call_method(ratings_provider(), "get_ratings", set_code);
  py::dict tables = pair_tables(set_code);
  py::object suggestion = qv::call_method(poolwright, "suggest_deck", picks, ratings, tables);
  if (!qv::is_truthy(suggestion)) return py::none();

  // A new dictionary: the builder's own stays as it gave it.
  py::dict deck;
  if (PyDict_Merge(deck.ptr(), suggestion.ptr(), 1) < 0) throw py::error_already_set();
  deck["text"] = qv::call_method(poolwright, "format_deck_text", suggestion);
  return deck;
}

}  // namespace

void add_deck_suggestion_methods(py::dict& ns) {
  add_method(ns, "get_deck_suggestion", "", &get_deck_suggestion);
}

}  // namespace qv::api
