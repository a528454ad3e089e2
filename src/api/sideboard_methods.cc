// Sideboard advice between games. A constructed-sized main deck is first
// matched against the per-format archetype indexes, and the recognised
// archetype's typical list stands in for what the opponent showed; otherwise,
// or when nothing is recognised, the limited road runs on the observed plays
// with the draft set's per-color-pair ratings.
#include <pybind11/pybind11.h>

#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "api/bridge.h"
#include "api/constructed_match.h"
#include "api/opponent_label.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/guarded_step.h"
#include "common/python/values.h"
#include "common/python/text.h"

namespace py = pybind11;

namespace qv::api {

namespace {

// The sum of the rows' "count", each read as int() reads it; a missing, empty
// or zero count adds nothing. A count int() refuses fails the call.
bool is_constructed_size(const py::list& main) {
  py::object total = py::int_(0);
  for (py::handle row : main) {
    py::object count = qv::get_or(row, "count", py::int_(0));
    if (qv::is_truthy(count)) total = total + qv::py_int(count);
  }
  // A sum beyond the C++ range is far past the threshold, one way or the other.
  return is_constructed_main(qv::clamped_long_long(total));
}

// The first known format the game client's window title names, any case, or
// "" when there is no window, no such name, or the window cannot be asked.
py::object format_from_window_title(const py::object& known_formats) {
  py::object format = py::str("");
  qv::run_quietly([&] {
    auto window = qv::unpack(qv::call_method(sibling("win32"), "find_mtgo_window"), 3);
    py::object title = window[2].is_none() ? py::str("") : window[2];
    std::string lowered_title = qv::utf8_surrogatepass(qv::str_lower(title));
    // The names are lower-cased up to the first that cannot be: a format
    // before it may still be named; only when none is does its error count.
    std::vector<py::object> names;
    std::vector<std::string> lowered_names;
    std::exception_ptr unreadable;
    for (py::handle name : known_formats) {
      try {
        lowered_names.push_back(qv::utf8_surrogatepass(qv::str_lower(name)));
      } catch (py::error_already_set& e) {
        if (!qv::is_ordinary_error(e)) throw;  // Ctrl+C leaves whatever the title names
        unreadable = std::current_exception();
        break;
      } catch (...) {
        unreadable = std::current_exception();
        break;
      }
      names.push_back(py::reinterpret_borrow<py::object>(name));
    }
    if (std::optional<std::size_t> named = format_named_in_title(lowered_title, lowered_names))
      format = names[*named];
    else if (unreadable)
      std::rethrow_exception(unreadable);
  });
  return format;
}

// The label of a recognised archetype: its name and the confidence in whole per cent.
py::str label_of(const py::object& match) {
  py::object name = qv::need(match, "name");
  py::object confidence = qv::need(match, "confidence");
  if (!PyFloat_Check(confidence.ptr()) && !PyLong_Check(confidence.ptr()))
    throw py::type_error(std::string("an archetype's confidence must be a number, not ") +
                         Py_TYPE(confidence.ptr())->tp_name);
  double fraction = qv::py_float_value(confidence);
  // round() of the product refuses these the same way.
  if (std::isnan(fraction)) throw py::value_error("cannot convert float NaN to integer");
  if (std::isinf(fraction)) {
    PyErr_SetString(PyExc_OverflowError, "cannot convert float infinity to integer");
    throw py::error_already_set();
  }
  return py::str(opponent_label(qv::text_of(name), fraction));
}

py::object constructed_suggestion(py::object, py::object main, py::object side, py::object opp_cards) {
  py::object advice = py::none();
  qv::run_guarded("[api] constructed advisor failed: ", [&] {
    py::object fieldlens = sibling("fieldlens");
    py::object swapwise = sibling("swapwise");
    py::object known_formats = fieldlens.attr("KNOWN_FORMATS");
    py::object identify = fieldlens.attr("identify_from_observed");

    py::object format = format_from_window_title(known_formats);
    py::object match = py::none();
    if (qv::is_truthy(format)) {
      // The format on screen: its index may be fetched when the cache is old.
      match = identify(opp_cards, qv::call_method(fieldlens, "fetch_format_index", format));
    } else {
      // No format on screen: what is cached on disk, format by format, no download.
      for (py::handle name : known_formats) {
        py::object index = qv::call_with_keywords(fieldlens.attr("fetch_format_index"),
                                                  {{"cache_only", Py_True}}, name);
        match = identify(opp_cards, index);
        if (!match.is_none()) {
          format = py::reinterpret_borrow<py::object>(name);
          break;
        }
      }
    }
    if (match.is_none()) return;

    py::object entry = qv::need(match, "entry");
    py::object census = qv::call_method(fieldlens, "census_from_entry", entry);
    py::str label = label_of(match);
    py::object expected_side = qv::call_method(fieldlens, "expected_sideboard", entry);
    py::object result = qv::call_with_keywords(
        swapwise.attr("suggest_sideboard"),
        {{"census_override", census}, {"opp_label", label}, {"expect_side", expected_side}}, main, side, opp_cards,
        py::none());
    if (!result.is_none()) result[py::str("format")] = format;
    advice = result;
  });
  return advice;
}

py::object get_sideboard_suggestion(py::object self) {
  // One read of the property: the active match may change while this runs.
  py::object deck_state = self.attr("deck_state");
  if (deck_state.is_none()) return py::none();
  py::list main = qv::list_snapshot(deck_state.attr("cards"));
  py::list side = qv::list_snapshot(deck_state.attr("_announced_side"));
  py::list opp = qv::list_snapshot(deck_state.attr("opp_played_cards"));
  py::object ratings = deck_state.attr("draft_ratings");
  if (main.empty() || side.empty()) return py::none();

  py::object swapwise = sibling("swapwise");
  if (is_constructed_size(main)) {
    py::object advice = qv::call_method(self, "_constructed_suggestion", main, side, opp);
    if (!advice.is_none()) return advice;
  }

  // Limited road: the tables of both players' color pairs in the draft's set.
  py::object my_table = py::none();
  py::object opp_table = py::none();
  py::object set_code = deck_state.attr("draft_set");
  if (qv::is_truthy(set_code)) {
    qv::run_guarded("[api] archetype tables unavailable for sideboard: ", [&] {
      py::object provider = qv::call_method(sibling("scorewell"), "get_default_provider");
      auto pairs = qv::unpack(qv::call_method(swapwise, "infer_pairs", main, opp), 2);
      const py::object& my_pair = pairs[0];
      const py::object& opp_pair = pairs[1];
      if (qv::is_truthy(my_pair)) my_table = qv::call_method(provider, "get_archetype_ratings", set_code, my_pair);
      if (!qv::is_truthy(opp_pair)) return;
      // Both on one pair: the same table serves, without a second request.
      opp_table = opp_pair.not_equal(my_pair) ? qv::call_method(provider, "get_archetype_ratings", set_code, opp_pair)
                                              : my_table;
    });
  }

  py::object advice = py::none();
  qv::run_guarded("[api] sideboard advisor failed: ", [&] {
    advice = qv::call_with_keywords(swapwise.attr("suggest_sideboard"),
                                    {{"my_arch_ratings", my_table}, {"opp_arch_ratings", opp_table}}, main, side, opp,
                                    ratings);
  });
  return advice;
}

}  // namespace

void add_sideboard_methods(py::dict& ns) {
  add_method(ns, "get_sideboard_suggestion", "", &get_sideboard_suggestion);
  add_method(ns, "_constructed_suggestion", "main, side, opp_cards", &constructed_suggestion, py::arg("main"),
             py::arg("side"), py::arg("opp_cards"));
}

}  // namespace qv::api
