// The extension module service.fieldlens: per-format archetype indexes from
// the backend, kept for a day in the user configuration directory; the
// opponent's archetype named from their casts; the census and the expected
// sideboard an index entry stands for. This file converts: it reads the
// index's JSON values and the card lookups through the interpreter (the
// lookups, the configuration directory and the constants are module
// attributes, read at each use), hands plain values to the core, and builds
// the results around the index's own objects.
#include <pybind11/pybind11.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/argument_types.h"
#include "common/atomic_file.h"
#include "common/backend_address.h"
#include "common/daemon_exit.h"
#include "common/dict_access.h"
#include "common/module_constants.h"
#include "common/new_reference.h"
#include "common/py_http.h"
#include "common/py_print.h"
#include "common/py_values.h"
#include "common/python_text.h"
#include "common/sibling_import.h"
#include "fieldlens/archetype_match.h"
#include "fieldlens/entry_census.h"
#include "fieldlens/expected_sideboard.h"
#include "fieldlens/format_name.h"
#include "fieldlens/index_cache.h"
#include "swapwise/card_meta_py.h"
#include "swapwise/census_py.h"

namespace py = pybind11;
namespace fl = qv::fieldlens;
namespace sw = qv::swapwise;

namespace {

qv::ModuleAttrs g_attrs;  // the lookups, the configuration directory and the constants

// The message of a download whose answer is not an archetype index.
constexpr const char* kNotAnIndex = "the answer is not an archetype index";

py::str empty_text() { return qv::interned(""); }

// `mapping.get(key) or fallback`.
py::object get_or(py::handle mapping, const char* key, py::object fallback) {
  return qv::either(qv::get_or_none(mapping, key), std::move(fallback));
}

std::string subject(const char* function, const char* param) { return qv::argument_subject(function, param); }

// A number as Python arithmetic and comparisons read it: an int (bool
// included) or a float. Anything else raises the TypeError the interpreter
// raises for `value <op> 0`.
double real_number(py::handle value, int op_for_error) {
  if (PyFloat_Check(value.ptr())) return PyFloat_AS_DOUBLE(value.ptr());
  if (PyLong_Check(value.ptr())) {
    double d = PyLong_AsDouble(value.ptr());
    if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return d;
  }
  qv::steal_or_throw(PyObject_RichCompare(value.ptr(), py::int_(0).ptr(), op_for_error));
  return qv::py_float_value(value);  // a numeric type of its own: float() it
}

// value.<name>(): the text methods (strip, lower, upper, title) as Python
// code calls them, on a str or on whatever the index or card record holds.
py::object call_method(py::handle value, const char* name) { return value.attr(name)(); }

py::object json_module() { return py::module_::import("json"); }

// time.time(), looked up at each use.
py::object current_time() { return py::module_::import("time").attr("time")(); }

std::string file_system_path(py::handle path) {
  return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

// Whether a Python exception is one that `except Exception` catches.
bool is_ordinary_error(py::error_already_set& e) { return e.matches(PyExc_Exception); }

// ---- fetch and cache ---------------------------------------------------------

py::object cache_path(py::handle fmt) {
  qv::require_str(fmt, subject("_cache_path", "fmt"), "str", qv::Subclasses::accepted);
  py::object directory = g_attrs.get("_user_config_dir")();
  py::str file = qv::to_text(fl::cache_file_name(qv::utf8(qv::str_lower(fmt))));
  return py::module_::import("os").attr("path").attr("join")(directory, file);
}

// The cache file's JSON object, and whether it is fresh; nullopt when there
// is no usable cache (no file, unreadable, not JSON, not an object, a stamp
// that is not a number).
struct CachedIndex {
  py::object doc;
  bool fresh = false;
};

std::optional<CachedIndex> read_cache(py::handle path) {
  try {
    const std::string file = file_system_path(path);
    std::string content;
    std::string failure = qv::without_gil([&] { return qv::read_whole_file(file, content); });
    if (!failure.empty()) return std::nullopt;
    py::object doc = json_module().attr("loads")(qv::to_text(content));
    if (!PyDict_Check(doc.ptr())) return std::nullopt;
    py::object stamp = qv::dict_lookup(doc, qv::interned("_fetched_at"));
    if (!stamp) stamp = py::int_(0);
    if (!PyLong_Check(stamp.ptr()) && !PyFloat_Check(stamp.ptr())) return std::nullopt;
    const double fetched_at = real_number(stamp, Py_LT);
    const double now = qv::py_float_value(current_time());
    const bool fresh = fl::is_fresh(fetched_at, now, g_attrs.number("CACHE_TTL_S"));
    return CachedIndex{doc, fresh};
  } catch (py::error_already_set& e) {
    if (!is_ordinary_error(e)) throw;
    return std::nullopt;
  }
}

// The outdated copy's index, or None.
py::object outdated_index(const std::optional<CachedIndex>& cached) {
  if (!cached || !qv::is_truthy(cached->doc)) return py::none();
  return qv::get_or_none(cached->doc, "index");
}

[[noreturn]] void raise_value(py::handle type, py::object value) {
  PyErr_SetObject(type.ptr(), value.ptr());
  throw py::error_already_set();
}

// The backend's index for `format`: only a JSON object whose "archetypes" is
// a list counts. Raises what urllib raises for a failed request (a redirect,
// which is never followed, as HTTPError too), the JSON error, or ValueError.
py::object download_index(const std::string& format) {
  qv::HttpRequest request;
  request.method = "GET";
  request.url = fl::index_address(g_attrs.text("INDEX_URL"), format);
  request.headers = {{"User-Agent", "quorvane"}};
  request.timeout_s = g_attrs.number("FETCH_TIMEOUT_S");
  request.max_answer_bytes = g_attrs.integer(qv::kMaxAnswerBytesName);
  qv::HttpResponse response = qv::send_http(request, 300);
  py::object index = qv::parse_json_answer(py::bytes(response.body));
  py::object archetypes = PyDict_Check(index.ptr()) ? qv::get_or_none(index, "archetypes") : py::none();
  if (!PyList_Check(archetypes.ptr())) raise_value(PyExc_ValueError, py::str(kNotAnIndex));
  return index;
}

// Replaces the cache file whole; a failure (no directory, a text with no
// UTF-8 form) leaves the last good copy and is not reported.
void write_cache(py::handle path, py::handle index) {
  try {
    py::object dumps = json_module().attr("dumps");
    const std::string text = fl::cache_file_text(qv::utf8(dumps(current_time())),
                                                 qv::utf8(dumps(index, py::arg("ensure_ascii") = false)));
    const std::string file = file_system_path(path);
    qv::without_gil([&] { return qv::write_file_atomically(file, text); });
  } catch (py::error_already_set& e) {
    if (!is_ordinary_error(e)) throw;
  }
}

py::object fetch_format_index(py::object fmt, py::object cache_only) {
  if (qv::is_truthy(fmt)) qv::require_str(fmt, subject("fetch_format_index", "fmt"), "str or None",
                                          qv::Subclasses::accepted);
  py::str normalised = qv::str_title(qv::str_strip(qv::is_truthy(fmt) ? fmt : py::object(empty_text())));
  // The name reaches a file name and an address: plain letters and digits only.
  std::optional<std::string_view> ascii = qv::ascii_view(normalised);
  if (!ascii || !fl::is_plain_format_name(*ascii)) return py::none();
  const std::string format(*ascii);

  py::object path = g_attrs.get("_cache_path")(normalised);
  std::optional<CachedIndex> cached = read_cache(path);
  if (cached && cached->fresh) return qv::get_or_none(cached->doc, "index");
  if (qv::is_truthy(cache_only)) return outdated_index(cached);

  py::object index;
  try {
    index = download_index(format);
  } catch (py::error_already_set& e) {
    if (!is_ordinary_error(e)) throw;
    qv::print_line("[fieldlens] index fetch failed for " + format + ": " + qv::exception_text(e));
    return outdated_index(cached);
  }
  write_cache(path, index);
  return index;
}

// ---- identification ----------------------------------------------------------

// The card index's canonical name of an observed row: by catalogue id, then
// by name; the row's own name when the index has none.
py::object resolve_name(py::handle row) {
  py::object cat_id = qv::get_or_none(row, "cat_id");
  py::object record = py::none();
  if (qv::is_truthy(cat_id)) record = g_attrs.get("lookup_local")(qv::py_int(cat_id));
  if (!qv::is_truthy(record)) record = g_attrs.get("lookup_by_name")(get_or(row, "name", empty_text()));
  if (!qv::is_truthy(record)) record = py::dict();
  return qv::either(qv::either(qv::get_or_none(record, "name"), qv::get_or_none(row, "name")), empty_text());
}

// An index card's name ("n", the empty text when missing or false): the text
// itself, or nullopt for a value that is not text (it matches no observed
// name; hashing it fails as putting it in a set would).
fl::IndexName index_name(py::handle name) {
  if (PyUnicode_Check(name.ptr())) return qv::utf8(name);
  if (PyObject_Hash(name.ptr()) == -1) throw py::error_already_set();
  return std::nullopt;
}

// One entry of the index as the scoring reads it, holding the lists it read.
class PyEntry : public fl::ArchetypeEntryView {
 public:
  explicit PyEntry(py::object entry) : entry_(std::move(entry)) {}

  std::vector<fl::IndexName> signature_names() override { return names(signature_, "signature"); }
  std::vector<fl::IndexName> main_names() override { return names(main_, "main"); }
  double signature_weight(size_t i) override {
    return qv::py_float_value(get_or(signature_[i], "w", py::int_(0)));
  }
  double main_presence(size_t i) override { return real_number(get_or(main_[i], "p", py::int_(0)), Py_GT); }

  const py::object& entry() const { return entry_; }
  py::object signature_name(size_t i) const { return get_or(signature_[i], "n", empty_text()); }
  py::object main_name(size_t i) const { return get_or(main_[i], "n", empty_text()); }

 private:
  std::vector<fl::IndexName> names(py::list& items, const char* key) {
    items = qv::items_or_none(qv::get_or_none(entry_, key));
    std::vector<fl::IndexName> out;
    out.reserve(items.size());
    for (py::handle item : items) out.push_back(index_name(get_or(item, "n", empty_text())));
    return out;
  }

  py::object entry_;
  py::list signature_, main_;
};

py::object identify_from_observed(py::object observed, py::object index) {
  const char* fn = "identify_from_observed";
  qv::require_list(observed, subject(fn, "observed"), "list", qv::Subclasses::accepted);
  if (!qv::is_truthy(index)) return py::none();
  qv::require_dict(index, subject(fn, "index"), "dict or None", qv::Subclasses::accepted);
  py::object archetypes = qv::get_or_none(index, "archetypes");
  if (!qv::is_truthy(archetypes)) return py::none();
  py::list entries = qv::list_snapshot(archetypes);

  std::vector<std::string> names;
  for (py::handle row : qv::list_snapshot(observed)) {
    names.push_back(qv::utf8(call_method(call_method(resolve_name(row), "strip"), "lower")));
  }
  const std::set<std::string> seen = fl::observed_card_names(names);

  fl::EvidenceBar bar;
  if (seen.size() >= fl::kMinObservedNames) {
    bar.min_sig_matches = g_attrs.number("MIN_SIG_MATCHES");
    bar.min_sig_with_staples = g_attrs.number("MIN_SIG_WITH_STAPLES");
    bar.min_staple_support = g_attrs.number("MIN_STAPLE_SUPPORT");
    bar.staple_weight = g_attrs.number("STAPLE_WEIGHT");
  }
  std::deque<PyEntry> views;
  for (py::handle entry : entries) views.emplace_back(py::reinterpret_borrow<py::object>(entry));
  auto match = fl::identify_archetype(
      seen, views.size(), [&views](size_t i) -> fl::ArchetypeEntryView& { return views[i]; }, bar);
  if (!match) return py::none();

  const PyEntry& top = views[match->entry];
  py::list matched;
  for (size_t i : match->signature_hits) matched.append(top.signature_name(i));
  for (size_t i : match->staple_hits) matched.append(top.main_name(i));
  py::dict result;
  result["name"] = get_or(top.entry(), "name", py::str("?"));
  result["confidence"] = py::float_(match->confidence);
  result["matched"] = matched;
  result["entry"] = top.entry();
  return result;
}

// ---- census and expected sideboard -------------------------------------------

// The card facts of a deck-list row from its card record and rules text.
class DeckListCards {
 public:
  DeckListCards(py::object rules_text, const std::vector<py::object>& names)
      : rules_text_(std::move(rules_text)), names_(names) {}

  const fl::MainDeckCard& card(size_t i) {
    const py::object& name = names_[i];
    py::object record = g_attrs.get("lookup_by_name")(name);
    if (!qv::is_truthy(record)) record = py::dict();
    current_ = {};
    current_.record.is_land = qv::is_truthy(qv::get_or_none(record, "is_land"));
    if (current_.record.is_land) return current_;
    held_meta_.reset();
    py::object meta = qv::get_or_none(rules_text_, call_method(name, "lower"));
    if (qv::is_truthy(meta)) {
      held_meta_ = sw::read_card_meta(meta);
      current_.meta = &held_meta_->meta;
    }
    py::object cmc = qv::get_or_none(record, "cmc");
    current_.record.cmc = qv::is_truthy(cmc) ? qv::py_int_value(cmc) : 0;
    current_.record.is_creature = qv::is_truthy(qv::get_or_none(record, "is_creature"));
    current_.record.colors = qv::utf8(call_method(get_or(record, "colors", empty_text()), "upper"));
    return current_;
  }

 private:
  py::object rules_text_;
  const std::vector<py::object>& names_;
  fl::MainDeckCard current_;
  std::unique_ptr<sw::HeldCardMeta> held_meta_;
};

py::dict census_from_entry(py::object entry) {
  qv::require_dict(entry, subject("census_from_entry", "entry"), "dict", qv::Subclasses::accepted);
  py::list main = qv::items_or_none(qv::get_or_none(entry, "main"));
  std::vector<py::object> names;
  names.reserve(main.size());
  auto name_list = [&] {
    py::list list;
    for (py::handle row : main) list.append(get_or(row, "n", empty_text()));
    return list;
  };
  py::list prefetch_names = name_list();
  for (py::handle name : prefetch_names) names.push_back(py::reinterpret_borrow<py::object>(name));
  g_attrs.get("prefetch_async")(prefetch_names);
  py::object rules_text = g_attrs.get("get_cached_meta")(name_list());

  std::vector<fl::MainDeckRow> rows;
  rows.reserve(main.size());
  for (size_t i = 0; i < main.size(); ++i) {
    py::handle row = main[i];
    fl::MainDeckRow r;
    r.name = qv::text_of(names[i]);
    r.presence = qv::py_float_value(get_or(row, "p", py::int_(0)));
    r.copies = qv::py_float_value(get_or(row, "c", py::int_(0)));
    rows.push_back(std::move(r));
  }
  DeckListCards cards(rules_text, names);
  py::dict census = sw::census_dict(
      fl::census_from_main_deck(rows, [&cards](size_t i) -> const fl::MainDeckCard& { return cards.card(i); }));
  census["from_meta_list"] = true;
  return census;
}

// A limit as a comparison reads it; an int too large for a double is as good
// as no limit at all.
double side_limit(py::handle limit) {
  if (PyLong_Check(limit.ptr())) {
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(limit.ptr(), &overflow);
    if (overflow) return overflow * std::numeric_limits<double>::infinity();
    if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
    return static_cast<double>(v);
  }
  return PyFloat_AS_DOUBLE(limit.ptr());
}

// A sideboard card as the pages show it: the card index's spelling when it
// knows the card, else the index's name title-cased.
py::object shown_name(py::handle name) {
  py::object record = g_attrs.get("lookup_by_name")(name);
  py::object known = qv::is_truthy(record) ? qv::get_or_none(record, "name") : py::none();
  if (qv::is_truthy(known)) return known;
  return call_method(name, "title");
}

py::list expected_sideboard(py::object entry, py::object limit) {
  const char* fn = "expected_sideboard";
  qv::require_dict(entry, subject(fn, "entry"), "dict", qv::Subclasses::accepted);
  qv::require_type(limit, PyLong_Check(limit.ptr()) || PyFloat_Check(limit.ptr()), subject(fn, "limit"), "int");
  py::list side = qv::items_or_none(qv::get_or_none(entry, "side"));
  std::vector<size_t> picked = fl::expected_side_rows(
      side.size(), [&side](size_t i) { return real_number(get_or(side[i], "p", py::int_(0)), Py_LT); },
      side_limit(limit));
  py::list out;
  for (size_t i : picked) {
    py::handle row = side[i];
    py::dict card;
    card["name"] = shown_name(get_or(row, "n", empty_text()));
    card["c"] = qv::get_or_none(row, "c");
    card["p"] = qv::get_or_none(row, "p");
    out.append(card);
  }
  return out;
}

}  // namespace

PYBIND11_MODULE(fieldlens, m) {
  g_attrs.bind(m);
  // The card index, the rules-text store and the configuration directory: a
  // missing name fails the import.
  py::module_ quillbook = qv::import_sibling(m, "quillbook");
  py::module_ rulesleaf = qv::import_sibling(m, "rulesleaf");
  py::module_ paths = qv::import_sibling(m, "paths");
  m.attr("lookup_by_name") = quillbook.attr("lookup_by_name");
  m.attr("lookup_local") = quillbook.attr("lookup_local");
  m.attr("get_cached_meta") = rulesleaf.attr("get_cached_meta");
  m.attr("prefetch_async") = rulesleaf.attr("prefetch_async");
  m.attr("_user_config_dir") = paths.attr("_user_config_dir");

  m.attr("INDEX_URL") = std::string(qv::kBackendBase) + "/api/archetype-index/{fmt}";
  m.attr("CACHE_TTL_S") = fl::kCacheTtlS;
  m.attr("FETCH_TIMEOUT_S") = fl::kFetchTimeoutS;
  m.attr(qv::kMaxAnswerBytesName) = qv::kMaxAnswerBytes;
  py::list formats;
  for (const char* name : fl::kKnownFormats) formats.append(name);
  m.attr("KNOWN_FORMATS") = py::tuple(formats);
  m.attr("MIN_SIG_MATCHES") = fl::kMinSigMatches;
  m.attr("MIN_SIG_WITH_STAPLES") = fl::kMinSigWithStaples;
  m.attr("MIN_STAPLE_SUPPORT") = fl::kMinStapleSupport;
  m.attr("STAPLE_WEIGHT") = fl::kStapleWeight;

  m.def("fetch_format_index", &fetch_format_index,
        "The format's archetype index: from the cache while it is less than a day old, else from the backend "
        "(the outdated copy when that fails); None when there is neither.",
        py::arg("fmt"), py::arg("cache_only") = false);
  m.def("_cache_path", &cache_path, "The cache file of a format's index in the user configuration directory.",
        py::arg("fmt"));
  m.def("identify_from_observed", &identify_from_observed,
        "The opponent's archetype from their casts, with a confidence, or None.", py::arg("observed"),
        py::arg("index"));
  m.def("_resolve_name", &resolve_name, "The card index's name of an observed card.", py::arg("card"));
  m.def("census_from_entry", &census_from_entry, "The opponent profile an archetype's typical main deck stands for.",
        py::arg("entry"));
  m.def("expected_sideboard", &expected_sideboard, "The sideboard cards an archetype typically brings.",
        py::arg("entry"), py::arg("limit") = fl::kDefaultSideLimit);
}
