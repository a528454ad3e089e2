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
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/python/argument_types.h"
#include "common/ascii_case.h"
#include "common/atomic_file.h"
#include "common/backend_address.h"
#include "common/python/card_index.h"
#include "common/python/daemon_exit.h"
#include "common/constructed_formats.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/held_module.h"
#include "common/python/fast_function.h"
#include "common/python/guarded_step.h"
#include "common/python/module_constants.h"
#include "common/python/new_reference.h"
#include "common/python/os_files.h"
#include "common/python/finite_json.h"
#include "common/python/http.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/python/sibling_import.h"
#include "common/python/standard_modules.h"
#include "common/python/wall_clock.h"
#include "fieldlens/archetype_match.h"
#include "fieldlens/entry_census.h"
#include "fieldlens/expected_sideboard.h"
#include "fieldlens/format_name.h"
#include "fieldlens/index_cache.h"
#include "fieldlens/observed_names.h"
#include "swapwise/card_meta_py.h"
#include "swapwise/census_py.h"

namespace py = pybind11;
namespace fl = qv::fieldlens;
namespace sw = qv::swapwise;

namespace {

qv::ModuleAttrs g_attrs;  // the lookups, the configuration directory and the constants

// What the fetches use besides the HTTP code's modules, imported with the
// module (time: the wall clock).
constexpr const char* kStandardModules[] = {"json", "os.path", "time"};

// The standard modules the cache writes through; what they hold (json.dumps,
// os.path.join) is read at each use, since tests replace it.
constinit qv::HeldModule kJsonModule("json"), kOsPath("os.path");

// The message of a download whose answer is not an archetype index.
constexpr const char* kNotAnIndex = "the answer is not an archetype index";

// The keys and method names read on every row, interned once.
constinit qv::Key kN("n"), kW("w"), kP("p"), kC("c"), kName("name"), kSignature("signature"),
    kMain("main"), kSide("side"), kArchetypes("archetypes"), kConfidence("confidence"), kMatched("matched"),
    kEntry("entry"), kIsLand("is_land"), kIsCreature("is_creature"), kCmc("cmc"), kColors("colors"),
    kFetchedAt(fl::kFetchedAtKey), kJoin("join"), kUnnamed("?");
// The rules-text functions this module binds, read at each use.
constinit qv::Key kPrefetchAsync("prefetch_async"), kGetCachedMeta("get_cached_meta");

using qv::call_one;
using qv::empty_text;

// A module attribute of this module called with one argument.
py::object call_attr(const qv::Key& name, py::handle argument) { return call_one(g_attrs.get(name), argument); }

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


py::handle json_module() { return kJsonModule.get(); }

// ---- fetch and cache ---------------------------------------------------------

py::object cache_path(py::handle fmt) {
  qv::require_argument(fmt, PyUnicode_Check(fmt.ptr()), "_cache_path", "fmt", "str");
  py::object directory = qv::call(g_attrs.get("_user_config_dir"));
  py::str file = qv::to_text(fl::cache_file_name(qv::utf8(qv::str_lower(fmt))));
  return kOsPath.get().attr(kJoin)(directory, file);
}

// The cache file's JSON object and what the policy needs to know of it.
struct CachedIndex {
  py::object doc;
  fl::CacheReading reading;

  // The file's "index"; None when the key is missing.
  py::object index() const { return qv::get_or_none(doc, fl::kIndexKey); }
  bool is_empty() const { return !qv::is_truthy(doc); }
};

// The kind of a cache file's stamp; null when the key is missing. A bool is
// an int to Python and so a number.
fl::StampKind stamp_kind(py::handle stamp) {
  if (!stamp) return fl::StampKind::missing;
  return PyLong_Check(stamp.ptr()) || PyFloat_Check(stamp.ptr()) ? fl::StampKind::number : fl::StampKind::other;
}

// Reads the cache file; any failure (no file, unreadable, not JSON, a number
// JSON cannot hold, a stamp that is not a number) counts as no file. A file
// may hold NaN or Infinity (an earlier version kept them as the backend sent
// them); served, they would reach a page, whose JSON.parse refuses them.
CachedIndex read_cache(py::handle path) {
  CachedIndex cached;
  qv::run_quietly([&] {
    const std::string file = qv::path_bytes(path);
    std::string content;
    std::string failure = qv::without_gil([&] { return qv::read_whole_file(file, content); });
    if (!failure.empty()) return;
    py::object doc = qv::parse_finite_json(qv::to_text(content));
    const bool is_object = PyDict_Check(doc.ptr());
    py::object stamp = is_object ? qv::dict_lookup(doc, kFetchedAt) : py::object();
    if (!fl::counts_as_cache(is_object, stamp_kind(stamp))) return;
    const double fetched_at = stamp ? real_number(stamp, Py_LT) : fl::kMissingStamp;
    const double now = qv::wall_clock_now();
    const bool fresh = fl::is_fresh(fetched_at, now, g_attrs.number("CACHE_TTL_S"));
    cached = {doc, {.found = true, .fresh = fresh}};
  });
  return cached;
}

// The answer the policy chose from the cache.
py::object cached_answer(const CachedIndex& cached, fl::IndexAnswer answer) {
  return answer == fl::IndexAnswer::cached_index ? cached.index() : py::none();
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
  py::object index = qv::parse_finite_json(py::bytes(response.body));
  py::object archetypes = PyDict_Check(index.ptr()) ? qv::get_or_none(index, "archetypes") : py::none();
  if (!PyList_Check(archetypes.ptr())) raise_value(PyExc_ValueError, py::str(kNotAnIndex));
  return index;
}

// Replaces the cache file whole; a failure (no directory, a text with no
// UTF-8 form) leaves the last good copy and is not reported.
void write_cache(py::handle path, py::handle index) {
  qv::run_quietly([&] {
    py::object dumps = json_module().attr("dumps");
    const std::string text = fl::cache_file_text(qv::utf8(dumps(qv::wall_clock_reading())),
                                                 qv::utf8(dumps(index, py::arg("ensure_ascii") = false)));
    const std::string file = qv::path_bytes(path);
    qv::without_gil([&] { return qv::write_file_atomically(file, text); });
  });
}

py::object fetch_format_index(py::object fmt, py::object cache_only) {
  if (qv::is_truthy(fmt)) qv::require_argument(fmt, PyUnicode_Check(fmt.ptr()), "fetch_format_index", "fmt", "str or None");
  py::str normalised = qv::str_title(qv::str_strip(qv::is_truthy(fmt) ? fmt : py::object(empty_text())));
  // The name reaches a file name and an address: plain letters and digits only.
  std::optional<std::string_view> ascii = qv::ascii_view(normalised);
  if (!ascii || !fl::is_plain_format_name(*ascii)) return py::none();
  const std::string format(*ascii);

  py::object path = qv::call(g_attrs.get("_cache_path"), normalised);
  const CachedIndex cached = read_cache(path);
  auto is_empty = [&cached] { return cached.is_empty(); };
  const fl::IndexAnswer answer =
      fl::answer_before_download(cached.reading, [&cache_only] { return qv::is_truthy(cache_only); }, is_empty);
  if (answer != fl::IndexAnswer::download) return cached_answer(cached, answer);

  py::object index;
  if (!qv::run_guarded("[fieldlens] index fetch failed for " + format + ": ",
                       [&] { index = download_index(format); })) {
    return cached_answer(cached, fl::answer_without_backend(cached.reading, is_empty));
  }
  write_cache(path, index);
  return index;
}

// ---- identification ----------------------------------------------------------

// The card index's lookups, read from this module at each use.
qv::CardIndex card_index() { return {g_attrs, qv::LookupBinding::kEachUse}; }

// The card index's canonical name of an observed row: by catalogue id, then
// by name; the row's own name when the index has none.
py::object resolve_name(py::handle row) { return qv::card_name(card_index().record_for(row), row); }

// The card name an index row holds under "n": `row.get("n") or ""`.
py::object row_card_name(py::handle row) { return qv::either(qv::get_or_none(row, kN), empty_text()); }

// The list a key of an index entry holds, as `entry.get(key) or []` iterates
// it: a list itself (read in place, as a for loop reads it), anything else
// copied into one; null for a missing or false value.
py::object rows_of(py::handle entry, const qv::Key& key) {
  py::object value = qv::get_or_none(entry, key);
  if (!qv::is_truthy(value)) return py::object();
  return PyList_CheckExact(value.ptr()) ? value : qv::list_snapshot(value);
}

// Row `i` of a list read in place, held: IndexError if the list has shrunk
// since it was measured (only code run meanwhile can shrink it).
py::object row_at(py::handle rows, size_t i) {
  PyObject* row = PyList_GetItem(rows.ptr(), static_cast<Py_ssize_t>(i));
  if (!row) throw py::error_already_set();
  return py::reinterpret_borrow<py::object>(row);
}

// One entry of the index as the scoring reads it. Names are looked up as the
// str objects the index holds; a row is held while it is read, and the rows
// that hit are held until their weight or presence has been read.
class IndexEntryView : public fl::ArchetypeEntryView {
 public:
  explicit IndexEntryView(const fl::ObservedNames& observed) : observed_(observed) {}

  // Points the view at `entry`, which the caller holds, and keeps the lists
  // read from it in `lists` (signature, main) for the names of the hits.
  void point_at(py::handle entry, std::pair<py::object, py::object>& lists) {
    entry_ = entry;
    lists_ = &lists;
  }

  void signature_hits(std::vector<fl::NameHit>& hits) override {
    lists_->first = rows_of(entry_, kSignature);
    find_hits(lists_->first, hits, signature_rows_);
  }
  void main_hits(std::vector<fl::NameHit>& hits) override {
    lists_->second = rows_of(entry_, kMain);
    find_hits(lists_->second, hits, main_rows_);
  }
  double signature_weight(size_t row) override {
    return qv::py_float_value(qv::either(qv::get_or_none(held(signature_rows_, row), kW), py::int_(0)));
  }
  double main_presence(size_t row) override {
    return real_number(qv::either(qv::get_or_none(held(main_rows_, row), kP), py::int_(0)), Py_GT);
  }

 private:
  using HeldRows = std::vector<std::pair<size_t, py::object>>;

  // Which observed name a row's "n" (the empty text when missing or false) is.
  // A str is looked up by its characters; any other value matches nothing,
  // after hashing it as the interpreter's set lookup would.
  std::optional<size_t> observed_name(py::handle row) const {
    if (PyDict_CheckExact(row.ptr())) {
      PyObject* name = PyDict_GetItemWithError(row.ptr(), kN.ptr());
      if (!name) {
        if (PyErr_Occurred()) throw py::error_already_set();
        return std::nullopt;
      }
      // A plain text is read without running any code: borrowing it is safe.
      if (PyUnicode_CheckExact(name)) return observed_.find(name);
    }
    py::object name = row_card_name(row);
    if (PyUnicode_Check(name.ptr())) return observed_.find(name.ptr());
    if (PyObject_Hash(name.ptr()) == -1) throw py::error_already_set();
    return std::nullopt;
  }

  void find_hits(const py::object& rows, std::vector<fl::NameHit>& hits, HeldRows& held_rows) const {
    hits.clear();
    held_rows.clear();
    if (!rows) return;
    // Measured at each step: reading a row can run code that changes the list.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(rows.ptr()); ++i) {
      py::object row = py::reinterpret_borrow<py::object>(PyList_GET_ITEM(rows.ptr(), i));
      std::optional<size_t> name = observed_name(row);
      if (!name) continue;
      hits.push_back({static_cast<size_t>(i), *name});
      held_rows.emplace_back(static_cast<size_t>(i), std::move(row));
    }
  }

  static const py::object& held(const HeldRows& rows, size_t row) {
    for (const auto& [i, object] : rows) {
      if (i == row) return object;
    }
    throw std::logic_error("a row that did not hit was read");
  }

  const fl::ObservedNames& observed_;
  py::handle entry_;
  std::pair<py::object, py::object>* lists_ = nullptr;
  HeldRows signature_rows_, main_rows_;
};

// The distinct observed names: each row's resolved name, stripped and
// lower-cased, unless it names no known card.
fl::ObservedNames observed_names(py::handle observed) {
  fl::ObservedNames names;
  for (py::handle row : qv::list_snapshot(observed)) {
    py::object name = qv::lower_of(qv::strip_of(resolve_name(row)));
    std::optional<std::string_view> ascii = qv::ascii_view(name);
    // Any other text is checked through its UTF-8, which refuses a value that is not a str.
    const std::string other = ascii ? std::string() : qv::utf8(name);
    if (fl::counts_as_observed(ascii ? *ascii : std::string_view(other))) names.add(name);
  }
  return names;
}

// The "n" of row `i` of `rows`.
py::object name_at(py::handle rows, size_t i) { return row_card_name(row_at(rows, i)); }

py::object identify_from_observed(py::handle observed, py::handle index) {
  const char* fn = "identify_from_observed";
  qv::require_argument(observed, PyList_Check(observed.ptr()), fn, "observed", "list");
  if (!qv::is_truthy(index)) return py::none();
  qv::require_argument(index, PyDict_Check(index.ptr()), fn, "index", "dict or None");
  py::object archetypes = qv::get_or_none(index, kArchetypes);
  if (!qv::is_truthy(archetypes)) return py::none();
  py::list entries = qv::list_snapshot(archetypes);

  const fl::ObservedNames seen = observed_names(observed);
  fl::EvidenceBar bar;
  if (seen.size() >= fl::kMinObservedNames) {
    bar.min_sig_matches = g_attrs.number("MIN_SIG_MATCHES");
    bar.min_sig_with_staples = g_attrs.number("MIN_SIG_WITH_STAPLES");
    bar.min_staple_support = g_attrs.number("MIN_STAPLE_SUPPORT");
    bar.staple_weight = g_attrs.number("STAPLE_WEIGHT");
  }
  IndexEntryView view(seen);
  std::vector<std::pair<py::object, py::object>> lists(entries.size());
  auto match = fl::identify_archetype(
      seen.size(), entries.size(),
      [&](size_t i) -> fl::ArchetypeEntryView& {
        view.point_at(PyList_GET_ITEM(entries.ptr(), static_cast<Py_ssize_t>(i)), lists[i]);
        return view;
      },
      bar);
  if (!match) return py::none();

  py::handle top = PyList_GET_ITEM(entries.ptr(), static_cast<Py_ssize_t>(match->entry));
  const auto& [signature, main] = lists[match->entry];
  std::vector<py::object> matched_names;
  matched_names.reserve(match->signature_hits.size() + match->staple_hits.size());
  for (size_t i : match->signature_hits) matched_names.push_back(name_at(signature, i));
  for (size_t i : match->staple_hits) matched_names.push_back(name_at(main, i));
  py::list matched = qv::list_of(std::move(matched_names));
  py::dict result;
  result[kName] = qv::either(qv::get_or_none(top, kName), py::reinterpret_borrow<py::object>(kUnnamed));
  result[kConfidence] = py::float_(match->confidence);
  result[kMatched] = matched;
  result[kEntry] = top;
  return result;
}

// ---- census and expected sideboard -------------------------------------------

// text.upper() as UTF-8.
std::string upper_text(py::handle text) { return qv::utf8(qv::upper_of(text)); }

// The card facts of a deck-list row from its card record and rules text.
class DeckListCards {
 public:
  DeckListCards(py::object rules_text, const std::vector<py::object>& names)
      : rules_text_(std::move(rules_text)), names_(names) {}

  const fl::MainDeckCard& card(size_t i) {
    const py::object& name = names_[i];
    py::object record = index_.record_by_name(name);
    current_ = {};
    current_.record.is_land = qv::is_truthy(qv::get_or_none(record, kIsLand));
    if (current_.record.is_land) return current_;
    held_meta_.reset();
    py::object meta = qv::get_or_none(rules_text_, qv::lower_of(name));
    if (qv::is_truthy(meta)) {
      held_meta_ = sw::read_card_meta(meta);
      current_.meta = &held_meta_->meta;
    }
    py::object cmc = qv::get_or_none(record, kCmc);
    current_.record.cmc = qv::is_truthy(cmc) ? qv::py_int_value(cmc) : 0;
    current_.record.is_creature = qv::is_truthy(qv::get_or_none(record, kIsCreature));
    current_.record.colors = upper_text(qv::either(qv::get_or_none(record, kColors), empty_text()));
    return current_;
  }

 private:
  py::object rules_text_;
  const std::vector<py::object>& names_;
  fl::MainDeckCard current_;
  std::unique_ptr<sw::HeldCardMeta> held_meta_;
  qv::CardIndex index_ = card_index();
};

py::dict census_from_entry(py::handle entry) {
  qv::require_argument(entry, PyDict_Check(entry.ptr()), "census_from_entry", "entry", "dict");
  py::list main = qv::items_or_none(qv::get_or_none(entry, kMain));
  auto name_list = [&] {
    std::vector<py::object> row_names;
    row_names.reserve(main.size());
    for (py::handle row : main) row_names.push_back(row_card_name(row));
    return qv::list_of(std::move(row_names));
  };
  py::list prefetch_names = name_list();
  std::vector<py::object> names;
  names.reserve(main.size());
  for (py::handle name : prefetch_names) names.push_back(py::reinterpret_borrow<py::object>(name));
  call_attr(kPrefetchAsync, prefetch_names);
  py::object rules_text = call_attr(kGetCachedMeta, name_list());

  std::vector<fl::MainDeckRow> rows;
  rows.reserve(main.size());
  for (size_t i = 0; i < main.size(); ++i) {
    py::handle row = main[i];
    fl::MainDeckRow r;
    r.name = qv::text_of(names[i]);
    r.presence = qv::py_float_value(qv::either(qv::get_or_none(row, kP), py::int_(0)));
    r.copies = qv::py_float_value(qv::either(qv::get_or_none(row, kC), py::int_(0)));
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
  py::object known = qv::get_or_none(card_index().record_by_name(name), kName);
  if (qv::is_truthy(known)) return known;
  return qv::title_of(name);
}

py::list expected_sideboard(py::handle entry, py::handle limit) {
  const char* fn = "expected_sideboard";
  qv::require_argument(entry, PyDict_Check(entry.ptr()), fn, "entry", "dict");
  qv::require_argument(limit, PyLong_Check(limit.ptr()) || PyFloat_Check(limit.ptr()), fn, "limit", "int");
  py::object side = rows_of(entry, kSide);
  const size_t count = side ? static_cast<size_t>(PyList_GET_SIZE(side.ptr())) : 0;
  std::vector<size_t> picked = fl::expected_side_rows(
      count,
      [&side](size_t i) { return real_number(qv::either(qv::get_or_none(row_at(side, i), kP), py::int_(0)), Py_LT); },
      side_limit(limit));
  std::vector<py::object> cards;
  cards.reserve(picked.size());
  for (size_t k : picked) {
    py::object row = row_at(side, k);
    py::dict card;
    card[kName] = shown_name(row_card_name(row));
    card[kC] = qv::get_or_none(row, kC);
    card[kP] = qv::get_or_none(row, kP);
    cards.push_back(std::move(card));
  }
  return qv::list_of(std::move(cards));
}

// ---- the functions called most, through vectorcall ---------------------------

PyObject* identify_from_observed_call(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
  return qv::call_from_python([&] {
    PyObject* a[2];
    qv::bind_arguments("identify_from_observed", {"observed", "index"}, 2, args, nargsf, kwnames, a);
    return identify_from_observed(a[0], a[1]);
  });
}

PyObject* resolve_name_call(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
  return qv::call_from_python([&] {
    PyObject* a[1];
    qv::bind_arguments("_resolve_name", {"card"}, 1, args, nargsf, kwnames, a);
    return resolve_name(a[0]);
  });
}

PyObject* census_from_entry_call(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
  return qv::call_from_python([&] {
    PyObject* a[1];
    qv::bind_arguments("census_from_entry", {"entry"}, 1, args, nargsf, kwnames, a);
    return census_from_entry(a[0]);
  });
}

PyObject* expected_sideboard_call(PyObject*, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames) {
  return qv::call_from_python([&] {
    PyObject* a[2];
    qv::bind_arguments("expected_sideboard", {"entry", "limit"}, 1, args, nargsf, kwnames, a);
    if (!a[1]) return expected_sideboard(a[0], py::int_(fl::kDefaultSideLimit));
    return expected_sideboard(a[0], a[1]);
  });
}

}  // namespace

PYBIND11_MODULE(fieldlens, m) {
  g_attrs.bind(m);
  qv::import_standard_modules(kStandardModules);
  qv::import_standard_modules(qv::kHttpModules);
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
  for (std::string_view name : qv::kKnownFormats) formats.append(py::str(name.data(), name.size()));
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
  qv::add_fast_function(m, "identify_from_observed", "observed, index",
                        "The opponent's archetype from their casts, with a confidence, or None.",
                        identify_from_observed_call);
  qv::add_fast_function(m, "_resolve_name", "card", "The card index's name of an observed card.", resolve_name_call);
  qv::add_fast_function(m, "census_from_entry", "entry",
                        "The opponent profile an archetype's typical main deck stands for.", census_from_entry_call);
  qv::add_fast_function(m, "expected_sideboard", "entry, limit=6",
                        "The sideboard cards an archetype typically brings.", expected_sideboard_call);
}
