// The constructed sideboard guide: the user's deck is recognised by the
// package's archetype classifier, format by format, and the constructed
// sideboard advisor says what to bring in and take out against the opponent
// archetype the page names.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

#include "api/availability_result.h"
#include "api/bridge.h"
#include "api/deck_recognition.h"
#include "common/python/argument_types.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/guarded_step.h"
#include "common/python/values.h"

namespace py = pybind11;

namespace qv::api {

namespace {

bool is_unknown(py::handle archetype) { return qv::py_compare(archetype, py::str("Unknown"), Py_EQ); }

// The deck rows handed to the classifier and the advisor: name and count of
// each row that has a name, in the deck's order. A kept row without a count,
// or a row that cannot be read as a mapping, raises.
py::list deck_rows(py::handle rows) {
  py::list kept;
  for (py::handle row : qv::items_or_none(rows)) {
    py::object name = qv::get_or_none(row, "name");
    if (!qv::is_truthy(name)) continue;
    py::dict kept_row;
    kept_row["name"] = name;
    kept_row["count"] = qv::need(row, "count");
    kept.append(kept_row);
  }
  return kept;
}

struct Recognition {
  py::object format, archetype, score;  // all null while nothing qualified
};

// The best-scoring classification of the main deck over the guide's formats
// (deck_recognition.h).
// A format whose classification raises is skipped; an answer that is not a
// mapping, or a score that does not compare with numbers, raises.
Recognition recognise_deck(py::list main_rows) {
  py::object classify = sibling("kindsorter").attr("classify_decklist");
  py::int_ floor(kRecognitionFloor);
  RecognitionLead lead;
  Recognition best;
  for (std::string_view format : kGuideFormats) {
    py::str format_name(format.data(), format.size());
    py::object answer;
    qv::run_quietly([&] {
      py::dict decklist;
      decklist["main"] = main_rows;
      decklist["sideboard"] = py::list();  // the classifier judges the main deck alone
      answer = qv::call_with_keywords(classify, {{"format_hint", format_name}}, decklist);
    });
    if (!answer) continue;
    py::object score = qv::either(qv::get_or_none(answer, "score"), py::int_(0));
    if (!lead.offer([&] { return qv::py_compare(score, floor, Py_GE); },
                    [&] { return qv::py_compare(score, best.score, Py_GT); }))
      continue;
    best = {format_name, qv::get_or_none(answer, "archetype"), score};
  }
  return best;
}

py::dict get_sideboard_guide(py::object self, py::object opp_archetype) {
  // Any false value names no archetype, whatever its type; a true one must be text.
  if (!qv::is_truthy(opp_archetype)) return unavailable(kUnknownArchetype);
  qv::require_str(opp_archetype, qv::argument_subject("get_sideboard_guide", "opp_archetype"), "str or None",
                  qv::Subclasses::accepted);
  if (is_unknown(opp_archetype)) return unavailable(kUnknownArchetype);

  // One read of the property: the active match may change while the guide is made.
  py::object deck_state = self.attr("deck_state");
  if (!qv::is_truthy(deck_state)) return unavailable(kNoDeck);
  py::object snapshot = qv::call_method(deck_state, "to_dict");
  if (!qv::is_truthy(snapshot)) return unavailable(kNoDeck);
  py::object main = qv::get_or_none(snapshot, "main");
  if (!qv::is_truthy(main)) return unavailable(kNoDeck);
  py::list main_rows = deck_rows(main);
  py::list side_rows = deck_rows(qv::get_or_none(snapshot, "side"));

  Recognition best = recognise_deck(main_rows);
  if (!best.score || !qv::is_truthy(best.archetype) || is_unknown(best.archetype))
    return unavailable(kUnknownArchetype);

  qv::run_quietly([&] {
    qv::call_with_keywords(deck_state.attr("attach_match_archetypes"),
                           {{"your_archetype", best.archetype}, {"your_format", best.format}});
  });

  py::object advise = sibling("benchplan").attr("suggest_benchplan");
  py::object answer =
      qv::call_with_keywords(advise, {{"your_format", best.format}}, main_rows, side_rows, opp_archetype);
  py::dict result;
  if (qv::is_truthy(qv::get_or_none(answer, "available"))) {
    py::dict guide;
    guide["your_archetype"] = best.archetype;
    guide["your_format"] = best.format;
    guide["opp_archetype"] = opp_archetype;
    for (const char* key : {"in", "out", "notes"}) guide[key] = qv::need(answer, key);
    result = available("guide", guide);
  } else {
    result = unavailable(qv::get_or(answer, "reason", py::str(kUnknownArchetype)));
  }
  result["your_archetype"] = best.archetype;
  result["your_format"] = best.format;
  return result;
}

}  // namespace

void add_sideboard_guide_methods(py::dict& ns) {
  add_method(ns, "get_sideboard_guide", "opp_archetype", &get_sideboard_guide, py::arg("opp_archetype"));
}

}  // namespace qv::api
