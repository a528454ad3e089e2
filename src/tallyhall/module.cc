// The extension module service.tallyhall: the game record store
// (`MatchupStore`), its matchup statistics and the dashboard overview. The
// stored records stay the caller's Python dictionaries; this file reads the
// facts the statistics need from them, hands those to the core and turns the
// answers back into Python values.
#include <pybind11/pybind11.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/python/argument_types.h"
#include "common/python/calls.h"
#include "common/atomic_file.h"
#include "common/python/daemon_exit.h"
#include "common/python/dict_access.h"
#include "common/python/equality_numbering.h"
#include "common/python/finite_json.h"
#include "common/python/guarded_step.h"
#include "common/python/held_lock.h"
#include "common/python/module_constants.h"
#include "common/python/new_reference.h"
#include "common/python/os_files.h"
#include "common/python/plain_class.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/python/sibling_import.h"
#include "common/python/signed_function.h"
#include "common/python/standard_modules.h"
#include "common/time_text.h"
#include "tallyhall/matchups.h"
#include "tallyhall/overview.h"
#include "tallyhall/pretty_json.h"
#include "tallyhall/record_file.h"
#include "tallyhall/record_file_recovery.h"
#include "tallyhall/repeat_reports.h"
#include "tallyhall/signature_cards.h"
#include "tallyhall/retention.h"
#include "tallyhall/time_windows.h"

namespace py = pybind11;
using namespace qv::tallyhall;

namespace {

// The module's constants and its signature lookup, read at each use so that
// the host and tests can replace them.
qv::ModuleAttrs g_attrs;

// What the store's calls use, imported with the module (importlib: the
// siblings looked up in calls).
constexpr const char* kStandardModules[] = {"importlib", "json", "os", "threading"};

// Date texts and labels go back to Python as they came, lone surrogates too.
py::str text(std::string_view utf8) { return qv::to_text(utf8, "surrogatepass"); }

// The UTF-8 of a text, or its surrogatepass bytes when it holds lone
// surrogates; `spill` keeps those bytes while the view is used.
std::string_view utf8_view(PyObject* text, std::string& spill) {
  if (std::optional<std::string_view> utf8 = qv::utf8_or_nothing(text)) return *utf8;
  spill = qv::utf8_surrogatepass(text);
  return spill;
}

bool is_text(py::handle value, const char* ascii) {
  return value && PyUnicode_Check(value.ptr()) && PyUnicode_CompareWithASCIIString(value.ptr(), ascii) == 0;
}

// The keys of a game record, made once.
struct RecordKeys {
  py::str date = qv::interned("date"), match_uuid = qv::interned("match_uuid"),
          game_index = qv::interned("game_index"), your_archetype = qv::interned("your_archetype"),
          your_format = qv::interned("your_format"), opp_archetype = qv::interned("opp_archetype"),
          opp_name = qv::interned("opp_name"), result = qv::interned("result"), games = qv::interned("games");
};

const RecordKeys& keys() {
  static const RecordKeys* k = new RecordKeys();
  return *k;
}

// The store's `_lock`, held for a scope.
class StoreLock : public qv::HeldLock {
 public:
  explicit StoreLock(py::handle store) : qv::HeldLock(store.attr("_lock")) {}
};

py::list copy_games(py::handle store) {
  StoreLock lock(store);
  return qv::list_snapshot(store.attr("_games"));
}

// Date texts of records as views into the records' own strings. A date that
// is missing, empty or not text reads as "". Texts holding lone surrogates
// are kept as surrogatepass bytes, which sort as their code points do.
class DateReader {
 public:
  std::string_view date_of(py::handle record) {
    py::object date = qv::dict_lookup(record, keys().date);
    if (!date || !PyUnicode_Check(date.ptr())) return {};
    held_.push_back(date);  // the view must outlive changes to the record
    std::string spill;
    std::string_view view = utf8_view(date.ptr(), spill);
    if (spill.empty()) return view;
    spill_.push_back(std::move(spill));
    return spill_.back();
  }

 private:
  std::vector<py::object> held_;
  std::deque<std::string> spill_;
};

void require_record(py::handle record) {
  qv::require_type(record, PyDict_Check(record.ptr()), "a game record", "a dictionary", qv::NameTheType::no);
}

// Reads the facts of records for the core. Labels are numbered by Python
// equality, so grouping by number groups exactly as a dictionary would.
// The list the facts were read from must outlive them.
class FactsReader {
 public:
  FactsReader() {
    unknown_ = intern(py::str("Unknown"));
    empty_ = intern(py::str(""));
  }

  std::vector<GameFacts> read(const py::list& records) {
    std::vector<GameFacts> facts;
    facts.reserve(static_cast<size_t>(PyList_GET_SIZE(records.ptr())));
    for (py::handle record : records) facts.push_back(read_one(record));
    return facts;
  }

  // A label that cannot be hashed (a list or a dictionary in a hand-edited
  // file) is kUngroupable: its game stays out of the groups it would key
  // instead of failing every statistic until it is pruned. `label` must be
  // held by the caller: hashing and comparing it may run Python code.
  LabelId intern(const py::object& label) {
    if (!hashable(label)) return kUngroupable;
    auto id = static_cast<LabelId>(ids_.number(label));
    if (static_cast<size_t>(id) == labels_.size()) labels_.push_back(label);
    return id;
  }

  const py::object& label(LabelId id) const { return labels_[static_cast<size_t>(id)]; }
  LabelId unknown() const { return unknown_; }

  // Numbers the matches of the decided games inside the window (all games
  // without a cutoff), the only games whose match is counted. Match ids are
  // grouped by Python equality; other games' ids are never read. An id that
  // cannot be hashed makes its game one without a match.
  void read_matches(const py::list& records, std::vector<GameFacts>& facts, const std::optional<std::string>& cutoff) {
    for (size_t i = 0; i < facts.size(); ++i) {
      GameFacts& game = facts[i];
      if (game.result == Outcome::kOther || !in_window(game, cutoff)) continue;
      py::object match = qv::dict_lookup(records[i], keys().match_uuid);
      if (qv::is_truthy(match) && hashable(match)) game.match = match_number(match);
    }
  }

 private:
  GameFacts read_one(py::handle record) {
    require_record(record);
    const RecordKeys& k = keys();
    GameFacts game;
    game.date = dates_.date_of(record);
    game.your_archetype = label_of(record, k.your_archetype, unknown_);
    game.your_format = label_of(record, k.your_format, empty_);
    game.opp_archetype = label_of(record, k.opp_archetype, unknown_);
    py::object result = qv::dict_lookup(record, k.result);
    game.result = is_text(result, "win") ? Outcome::kWin : is_text(result, "loss") ? Outcome::kLoss : Outcome::kOther;
    return game;
  }

  // Whether a value can key a dictionary; an error other than the TypeError
  // of an unhashable value reaches the caller.
  static bool hashable(py::handle value) {
    if (PyObject_Hash(value.ptr()) != -1) return true;
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
    PyErr_Clear();
    return false;
  }

  LabelId label_of(py::handle record, const py::str& key, LabelId fallback) {
    py::object value = qv::dict_lookup(record, key);
    return qv::is_truthy(value) ? intern(value) : fallback;
  }

  int match_number(const py::object& match) { return static_cast<int>(matches_.number(match)); }

  qv::EqualityNumbering ids_;
  std::vector<py::object> labels_;
  qv::EqualityNumbering matches_;
  DateReader dates_;
  LabelId unknown_ = 0, empty_ = 0;
};

py::object rate(int wins, int total) {
  if (total == 0) return py::none();
  return py::float_(static_cast<double>(wins) / static_cast<double>(total));
}

py::dict matchup_row(const FactsReader& labels, const MatchupRow& row) {
  py::dict d;
  d["your_archetype"] = labels.label(row.your_archetype);
  d["your_format"] = labels.label(row.your_format);
  d["opp_archetype"] = labels.label(row.opp_archetype);
  d["wins"] = row.wins;
  d["losses"] = row.losses;
  d["games"] = row.games();
  d["win_rate"] = row.win_rate();
  d["last_played"] = text(row.last_played);
  return d;
}

py::list matchup_rows(const FactsReader& labels, const std::vector<MatchupRow>& rows) {
  py::list out;
  for (const MatchupRow& row : rows) out.append(matchup_row(labels, row));
  return out;
}

// ---------------------------------------------------------------------------
// The record file. Records are written by the core's pretty writer; each
// record's text is kept between saves while the record still holds the very
// same keys and values, so a save of a full store re-encodes only new records.

// Writes one Python value; false when it is something only Python's json
// encoder treats right (a subclass, a tuple, a non-text key, deep nesting).
// `flat` turns false when the value holds a list, or a dictionary below the
// top level. Lists and dictionaries are read through borrowed references:
// only exact built-in types are written here, so no Python code runs and no
// object the collector tracks is made (which could run a finaliser) while
// one is borrowed.
bool write_value(PrettyJsonWriter& json, PyObject* value, int depth, bool& flat) {
  if (value == Py_None) {
    json.raw("null");
  } else if (value == Py_True) {
    json.raw("true");
  } else if (value == Py_False) {
    json.raw("false");
  } else if (PyUnicode_CheckExact(value)) {
    std::string spill;
    json.string(utf8_view(value, spill));
  } else if (PyLong_CheckExact(value)) {
    int overflow = 0;
    long long n = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (overflow == 0) {
      json.raw(std::to_string(n));
    } else {
      json.raw(py::repr(value).cast<std::string>());
    }
  } else if (PyFloat_CheckExact(value)) {
    double x = PyFloat_AS_DOUBLE(value);
    if (std::isnan(x)) {
      json.raw("NaN");
    } else if (std::isinf(x)) {
      json.raw(x > 0 ? "Infinity" : "-Infinity");
    } else {
      char* repr = PyOS_double_to_string(x, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
      if (!repr) throw py::error_already_set();
      json.raw(repr);
      PyMem_Free(repr);
    }
  } else if (depth > 32) {
    return false;
  } else if (PyList_CheckExact(value)) {
    flat = false;  // a list can change in place
    json.begin_array();
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(value); ++i) {
      if (!write_value(json, PyList_GET_ITEM(value, i), depth + 1, flat)) return false;
    }
    json.end_array();
  } else if (PyDict_CheckExact(value)) {
    if (depth > 0) flat = false;  // a dictionary within can change in place
    json.begin_object();
    PyObject *key, *item;
    Py_ssize_t pos = 0;
    while (PyDict_Next(value, &pos, &key, &item)) {
      if (!PyUnicode_CheckExact(key)) return false;
      std::string spill;
      json.name(utf8_view(key, spill));
      if (!write_value(json, item, depth + 1, flat)) return false;
    }
    json.end_object();
  } else {
    return false;
  }
  return true;
}

// The texts of the records of one store, kept from save to save. Used only
// with the interpreter held.
class RecordTexts {
 public:
  // The record's text at kGameLevel, or nullptr when Python's encoder must
  // write the file. A text that cannot be kept lives in `scratch`.
  const std::string* text_of(PyObject* record, std::deque<std::string>& scratch) {
    auto it = kept_.find(record);
    if (it != kept_.end() && it->second.holds(record)) {
      it->second.save = save_;
      return &it->second.text;
    }
    std::string out;
    PrettyJsonWriter json(out, kGameLevel);
    bool flat = true;
    if (!write_value(json, record, 0, flat)) return nullptr;
    if (!flat || !PyDict_CheckExact(record)) {
      scratch.push_back(std::move(out));
      return &scratch.back();
    }
    Kept& kept = kept_[record];
    kept.record = py::reinterpret_borrow<py::object>(record);
    kept.items.clear();
    PyObject *key, *value;
    Py_ssize_t pos = 0;
    while (PyDict_Next(record, &pos, &key, &value)) {
      kept.items.push_back(py::reinterpret_borrow<py::object>(key));
      kept.items.push_back(py::reinterpret_borrow<py::object>(value));
    }
    kept.text = std::move(out);
    kept.save = save_;
    return &kept.text;
  }

  // Forgets the records the last save did not write.
  void end_save() {
    std::erase_if(kept_, [&](const auto& entry) { return entry.second.save != save_; });
    ++save_;
  }

 private:
  struct Kept {
    py::object record;              // held, so no other record can take its address
    std::vector<py::object> items;  // key, value, key, value ... as last written
    std::string text;
    unsigned long save = 0;

    // Same keys and values, by identity and in order. Values are all
    // immutable (lists and dictionaries are never kept), so identity means
    // the same text.
    bool holds(PyObject* dict) const {
      if (PyDict_GET_SIZE(dict) * 2 != static_cast<Py_ssize_t>(items.size())) return false;
      PyObject *key, *value;
      Py_ssize_t pos = 0;
      size_t i = 0;
      while (PyDict_Next(dict, &pos, &key, &value)) {
        if (key != items[i].ptr() || value != items[i + 1].ptr()) return false;
        i += 2;
      }
      return true;
    }
  };

  std::unordered_map<PyObject*, Kept> kept_;
  unsigned long save_ = 0;
};

// What a store keeps of its record file from one operation to the next.
struct StoreFile {
  RecordTexts texts;
  RecordFileRecovery recovery;
};

StoreFile& store_file(py::handle store) { return store.attr("_record_file").cast<StoreFile&>(); }

// The file text Python's json module writes; for what the writer above leaves.
std::string python_json_text(const std::string& updated_at, py::handle games) {
  py::dict doc;
  doc["version"] = "1.0";
  doc["updated_at"] = updated_at;
  doc["games"] = games;
  py::object dumped = py::module_::import("json").attr("dumps")(doc, py::arg("indent") = 2,
                                                               py::arg("ensure_ascii") = false);
  std::string spill;
  std::string_view dumped_utf8 = utf8_view(dumped.ptr(), spill);
  std::string text = spill.empty() ? std::string(dumped_utf8) : escape_lone_surrogates(spill);
  if (kLineEnd == "\n") return text;
  std::string translated;
  for (char c : text) {
    if (c == '\n')
      translated.append(kLineEnd);
    else
      translated.push_back(c);
  }
  return translated;
}

std::string record_file(py::handle store, const std::string& updated_at) {
  py::object games = store.attr("_games");
  RecordTexts& texts = store_file(store).texts;
  if (!PyList_CheckExact(games.ptr())) return python_json_text(updated_at, games);
  std::deque<std::string> scratch;
  std::vector<std::string_view> records;
  records.reserve(static_cast<size_t>(PyList_GET_SIZE(games.ptr())));
  for (py::handle record : games) {
    const std::string* record_text = texts.text_of(record.ptr(), scratch);
    if (!record_text) return python_json_text(updated_at, games);
    records.push_back(*record_text);
  }
  std::string file = record_file_text(updated_at, records);
  texts.end_save();
  return file;
}

// ---------------------------------------------------------------------------
// MatchupStore

// The JSON value of the record file's bytes, or nothing when they are no JSON
// the interpreter can read: not UTF-8, not JSON, or nested deeper than its
// parser goes. A number JSON cannot hold (a NaN game index the host passed,
// saved as Python's encoder writes it) reads as null: the record keeps every
// other value, and no NaN read back reaches a page through the records the
// overview hands over as they stand.
py::object parse_record_file(const std::string& bytes) {
  try {
    return qv::parse_finite_json(qv::to_text(bytes), qv::NonFinite::read_as_null);
  } catch (py::error_already_set& e) {
    // UnicodeDecodeError is a ValueError, as is JSONDecodeError.
    if (!e.matches(PyExc_ValueError) && !e.matches(PyExc_RecursionError)) throw;
    return py::object();
  }
}

py::list load_games(py::object self) {
  py::list games;
  // A path holding a NUL names no file: nothing is there to read or set aside.
  const std::optional<std::string> nameable = qv::nameable_path_bytes(self.attr("path"));
  if (!nameable) return games;
  const std::string& file_path = *nameable;
  RecordFileRecovery& recovery = store_file(self).recovery;
  std::string bytes;
  RecordFileRead read = qv::without_gil([&] { return recovery.load(file_path, bytes); });
  if (read != RecordFileRead::kRead) return games;
  py::object doc = parse_record_file(bytes);
  if (!doc) {
    qv::without_gil([&] { recovery.unreadable(file_path); });
    return games;
  }
  auto shape = [](py::handle value) {
    if (PyDict_Check(value.ptr())) return JsonShape::kObject;
    return PyList_Check(value.ptr()) ? JsonShape::kArray : JsonShape::kOther;
  };
  auto games_member = [](const py::object& object) -> std::optional<py::object> {
    py::object member = qv::dict_lookup(object, keys().games);
    return member ? std::optional<py::object>(std::move(member)) : std::nullopt;
  };
  for_each_record(doc, shape, games_member, [&](py::handle record) { games.append(record); });
  return games;
}

std::chrono::microseconds retention_span() {
  py::object days = g_attrs.get("RETENTION_DAYS");
  if (PyLong_Check(days.ptr())) return std::chrono::days{qv::py_int_value(days)};
  double micros = std::nearbyint(qv::py_float_value(days) * 86'400e6);
  return std::chrono::microseconds{static_cast<long long>(micros)};
}

void prune_locked(py::object self) {
  py::list games = qv::list_snapshot(self.attr("_games"));
  DateReader reader;
  std::vector<std::string_view> dates;
  dates.reserve(games.size());
  for (py::handle record : games) dates.push_back(PyDict_Check(record.ptr()) ? reader.date_of(record) : "");
  std::string cutoff = cutoff_before(qv::utc_now(), retention_span());
  long long max_games = g_attrs.integer("MAX_GAMES");
  py::list kept;
  for (size_t i : retained_games(dates, cutoff, max_games)) kept.append(games[i]);
  self.attr("_games") = kept;
}

void save_locked(py::object self) {
  std::string file = record_file(self, qv::format_utc(qv::utc_now()));
  std::string path = qv::path_bytes(self.attr("path"));
  std::string failure;
  qv::FileError error;
  // The text is ours now; no Python object is touched.
  RecordFileRecovery& recovery = store_file(self).recovery;
  failure = qv::without_gil([&] { return recovery.save(path, file, &error); });
  if (!failure.empty()) qv::raise_file_error(error);
}

void init_store(py::object self, py::object base_dir) {
  py::module_ os = py::module_::import("os");
  if (base_dir.is_none() &&
      !qv::run_quietly(
          [&] { base_dir = qv::call_method(qv::import_sibling(g_attrs.module(), "paths"), "_user_config_dir"); })) {
    // The directory that holds the package directory.
    py::object here = os.attr("path").attr("dirname")(os.attr("path").attr("abspath")(g_attrs.get("__file__")));
    base_dir = os.attr("path").attr("dirname")(here);
  }
  self.attr("base_dir") = base_dir;
  os.attr("makedirs")(base_dir, py::arg("exist_ok") = true);
  self.attr("path") = os.attr("path").attr("join")(base_dir, kRecordFileName);
  self.attr("_lock") = py::module_::import("threading").attr("Lock")();
  self.attr("_record_file") = py::cast(StoreFile());
  self.attr("_games") = load_games(self);
}

// stored == given, as Python's == answers it: no shortcut for one object, so
// a value unequal to itself (NaN) never matches. A missing value is None.
bool equal_values(const py::object& stored, const py::object& given) {
  py::object answer =
      qv::steal_or_throw(PyObject_RichCompare(stored ? stored.ptr() : Py_None, given.ptr(), Py_EQ));
  return qv::is_truthy(answer);
}

void record_game(py::object self, py::object your_archetype, py::object your_format, py::object opp_archetype,
                 py::object result, py::object match_uuid, py::object game_index, py::object opp_name) {
  auto cleaned = [](py::object value, const char* fallback) -> py::object {
    return qv::either(value, py::str(fallback)).attr("strip")();
  };
  py::object outcome = cleaned(result, "").attr("lower")();
  if (!is_text(outcome, "win") && !is_text(outcome, "loss")) return;

  StoreLock lock(self);
  py::object games = self.attr("_games");
  const RecordKeys& k = keys();
  // The stored list is iterated as Python's for loop does: the iterator holds
  // the list and the record in hand while == runs the ids' own code.
  auto same_game = [&](py::handle record) {
    if (!PyDict_Check(record.ptr())) return false;
    return equal_values(qv::dict_lookup(record, k.match_uuid), match_uuid) &&
           equal_values(qv::dict_lookup(record, k.game_index), game_index);
  };
  if (is_repeat_report(!match_uuid.is_none() && !game_index.is_none(), games, same_game)) return;
  py::dict record;
  record[k.date] = qv::format_utc(qv::utc_now());
  record[k.match_uuid] = match_uuid;
  record[k.game_index] = game_index;
  record[k.your_archetype] = cleaned(your_archetype, "Unknown");
  record[k.your_format] = cleaned(your_format, "");
  record[k.opp_archetype] = cleaned(opp_archetype, "Unknown");
  record[k.opp_name] = cleaned(opp_name, "");
  record[k.result] = outcome;
  games.attr("append")(record);
  prune_locked(self);
  save_locked(self);
}

size_t total_games(py::object self) {
  StoreLock lock(self);
  return py::len(self.attr("_games"));
}

void reset(py::object self) {
  StoreLock lock(self);
  self.attr("_games") = py::list();
  save_locked(self);
}

// The cutoff of the window a Python value names. Only texts name windows; a
// text that UTF-8 cannot hold (lone surrogates) names none, like any other.
std::optional<std::string> named_window_cutoff(py::handle window, qv::UtcMicros now) {
  if (!PyUnicode_Check(window.ptr())) return std::nullopt;
  std::optional<std::string_view> name = qv::utf8_or_nothing(window);
  if (!name) return std::nullopt;
  return window_cutoff(*name, now);
}

py::list filter_by_window(py::object games, py::object window) {
  py::list records = qv::list_snapshot(games);
  std::optional<std::string> cutoff = named_window_cutoff(window, qv::utc_now());
  if (!cutoff) return records;
  DateReader reader;
  std::vector<std::string_view> dates;
  dates.reserve(records.size());
  for (py::handle record : records) {
    require_record(record);
    dates.push_back(reader.date_of(record.ptr()));
  }
  py::list kept;
  for (size_t i : dated_since(dates, *cutoff)) kept.append(records[i]);
  return kept;
}

py::list aggregate_filtered(py::object games) {
  py::list records = qv::list_snapshot(games);
  FactsReader reader;
  return matchup_rows(reader, aggregate_matchups(reader.read(records)));
}

py::list aggregate(py::object self, py::object your_format, py::object your_archetype) {
  py::list records = copy_games(self);
  FactsReader reader;
  std::vector<GameFacts> facts = reader.read(records);
  MatchupFilter filter;
  if (qv::is_truthy(your_format)) filter.your_format = reader.intern(your_format);
  if (qv::is_truthy(your_archetype)) filter.your_archetype = reader.intern(your_archetype);
  // A filter that cannot be hashed would group nothing it matched.
  if (filter.your_format == kUngroupable || filter.your_archetype == kUngroupable) return py::list();
  return matchup_rows(reader, aggregate_matchups(facts, filter));
}

py::object signature_card(const py::object& archetype, const py::object& fmt) {
  return qv::call(g_attrs.get("_signature_card_for_archetype"), archetype, fmt);
}

std::string day_text(std::chrono::year_month_day day) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(day.year()),
                        static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return std::string(buf, static_cast<size_t>(n));
}

py::object matchup_highlight(const FactsReader& labels, const std::optional<MatchupRow>& row) {
  if (!row) return py::none();
  py::dict d;
  d["your_archetype"] = labels.label(row->your_archetype);
  d["opp_archetype"] = labels.label(row->opp_archetype);
  d["format"] = labels.label(row->your_format);
  d["wins"] = row->wins;
  d["losses"] = row->losses;
  d["win_rate"] = row->win_rate();
  d["opp_signature_card"] = signature_card(labels.label(row->opp_archetype), labels.label(row->your_format));
  return d;
}

py::dict overview(py::object self, py::object window, long long daily_window, long long recent_limit,
                  long long min_games_for_best) {
  py::list all = copy_games(self);
  FactsReader reader;
  std::vector<GameFacts> facts = reader.read(all);
  qv::UtcMicros now = qv::utc_now();
  OverviewRequest request{facts};
  request.cutoff = named_window_cutoff(window, now);
  reader.read_matches(all, facts, request.cutoff);
  request.unknown = reader.unknown();
  request.daily_window = daily_window;
  request.recent_limit = recent_limit;
  request.min_games_for_best = min_games_for_best;
  request.today = std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(now)};
  OverviewFigures figures = compute_overview(request);

  py::list daily;
  for (const DayRow& day : figures.daily) {
    py::dict row;
    row["date"] = day_text(day.day);
    row["games"] = day.games;
    row["wins"] = day.wins;
    row["win_rate"] = rate(day.wins, day.games);
    daily.append(row);
  }
  // Every deck is looked up, in the order first met, before the cut to the top.
  std::vector<py::dict> decks;
  for (const DeckRow& deck : figures.decks) {
    py::dict row;
    row["archetype"] = reader.label(deck.your_archetype);
    row["format"] = reader.label(deck.your_format);
    row["games"] = deck.games();
    row["wins"] = deck.wins;
    row["losses"] = deck.losses;
    row["win_rate"] = deck.win_rate();
    row["signature_card"] = signature_card(reader.label(deck.your_archetype), reader.label(deck.your_format));
    decks.push_back(row);
  }
  py::list top_decks;
  for (size_t i : figures.top_decks) top_decks.append(decks[i]);
  py::object most_faced = py::none();
  if (figures.most_faced) {
    py::dict row;
    row["opp_archetype"] = reader.label(figures.most_faced->opp_archetype);
    row["format"] = reader.label(figures.most_faced->format);
    row["games"] = figures.most_faced->games;
    row["signature_card"] =
        signature_card(reader.label(figures.most_faced->opp_archetype), reader.label(figures.most_faced->format));
    most_faced = row;
  }
  py::object best = matchup_highlight(reader, figures.best);
  py::object worst = matchup_highlight(reader, figures.worst);
  py::list recent;
  for (size_t i : figures.recent) recent.append(all[i]);

  int window_total = figures.window_wins + figures.window_losses;
  py::object game_win_rate = rate(figures.window_wins, window_total);
  py::dict streak;
  streak["kind"] = figures.streak.kind ? std::string(1, figures.streak.kind) : std::string();
  streak["count"] = figures.streak.count;

  py::dict out;
  // In the order of the overview's fields (overview_fields.h).
  out["window"] = window;
  out["total_games"] = all.size();
  out["window_games"] = window_total;
  out["window_wins"] = figures.window_wins;
  out["window_losses"] = figures.window_losses;
  out["game_win_rate"] = game_win_rate;
  out["match_wins"] = figures.match_wins;
  out["match_losses"] = figures.match_losses;
  out["match_win_rate"] = rate(figures.match_wins, figures.match_wins + figures.match_losses);
  out["month_games"] = window_total;
  out["month_wins"] = figures.window_wins;
  out["month_losses"] = figures.window_losses;
  out["month_win_rate"] = game_win_rate;
  out["current_streak"] = streak;
  out["daily_series"] = daily;
  out["top_decks"] = top_decks;
  out["most_faced_opp"] = most_faced;
  out["best_matchup"] = best;
  out["worst_matchup"] = worst;
  out["recent_matches"] = recent;
  return out;
}

// ---------------------------------------------------------------------------
// Signature cards: the first signature card of an archetype, as the archetype
// classifier lists it, remembered for the life of the process.

// The classifier's format name: first character upper case, the rest lower.
py::object classifier_format(const py::str& fmt) {
  py::object head = fmt[py::slice(0, 1, 1)].attr("upper")();
  py::object tail = fmt[py::slice(1, PY_SSIZE_T_MAX, 1)].attr("lower")();
  return head + tail;
}

// Reads the classifier's archetype definitions for first_signature_card. Its
// lists are iterated as Python's for loop does, so the iterator holds each
// list and entry while the entry's own .get runs.
struct DefinitionReader {
  py::handle wanted;  // the archetype's memo key: stripped, lower case

  bool names_archetype(py::handle entry) const {
    py::object name = qv::either(entry.attr("get")("name"), py::str(""));
    return name.attr("strip")().attr("lower")().equal(wanted);
  }
  std::optional<py::object> first_card(py::handle entry) const {
    py::object cards = entry.attr("get")("signature_cards");
    if (!qv::is_truthy(cards)) return std::nullopt;
    return py::object(cards[py::int_(0)]);
  }
  bool is_empty(const py::object& card) const { return !qv::is_truthy(card); }
};

py::object signature_card_for_archetype(py::object archetype, py::object fmt) {
  if (!qv::is_truthy(archetype) || !PyUnicode_Check(archetype.ptr())) return py::str("");
  if (!qv::is_truthy(fmt)) fmt = py::str("");
  if (!PyUnicode_Check(fmt.ptr())) return py::str("");
  py::str wanted = qv::str_lower(qv::str_strip(archetype));
  py::tuple key = py::make_tuple(wanted, qv::str_lower(qv::str_strip(fmt)));
  py::object memo = g_attrs.get("_SIG_CACHE");
  if (memo.contains(key)) return memo[key];
  py::object card;
  // The card is a decoration: a classifier that fails costs the card of this
  // call only, and the next call asks again.
  bool classified = qv::run_quietly([&] {
    py::object load = qv::import_sibling(g_attrs.module(), "kindsorter").attr("load_archetypes");
    py::object definitions = py::len(fmt) > 0 ? qv::call(load, classifier_format(fmt)) : qv::call(load);
    card = first_signature_card(definitions.attr("values")(), DefinitionReader{wanted}, py::object(py::str("")));
  });
  if (!classified) return py::str("");
  memo[key] = card;
  return card;
}

}  // namespace

PYBIND11_MODULE(tallyhall, m) {
  g_attrs.bind(m);
  qv::import_standard_modules(kStandardModules);
  m.attr("RETENTION_DAYS") = kRetentionDays;
  m.attr("MAX_GAMES") = kMaxGames;
  m.attr("_SIG_CACHE") = py::dict();

  py::class_<StoreFile>(m, "_StoreFile");

  qv::def_function(m, "_signature_card_for_archetype", "archetype, fmt=''",
                   "The archetype's first signature card as the archetype classifier lists it, or \"\".",
                   &signature_card_for_archetype, py::arg("archetype"), py::arg("fmt") = "");

  py::dict ns;
  ns["__doc__"] = "The file-backed log of finished games and its matchup statistics.";
  ns["__init__"] = qv::make_method("__init__", "base_dir=None", &init_store, py::arg("self"),
                                   py::arg("base_dir") = py::none());
  ns["record_game"] = qv::make_method(
      "record_game",
      "*, your_archetype, your_format, opp_archetype, result, match_uuid=None, game_index=None, opp_name=None",
      &record_game, py::arg("self"), py::kw_only(), py::arg("your_archetype"), py::arg("your_format"),
      py::arg("opp_archetype"), py::arg("result"), py::arg("match_uuid") = py::none(),
      py::arg("game_index") = py::none(), py::arg("opp_name") = py::none());
  ns["total_games"] = qv::make_method("total_games", "", &total_games, py::arg("self"));
  ns["reset"] = qv::make_method("reset", "", &reset, py::arg("self"));
  ns["aggregate"] = qv::make_method("aggregate", "*, your_format=None, your_archetype=None", &aggregate,
                                    py::arg("self"), py::kw_only(), py::arg("your_format") = py::none(),
                                    py::arg("your_archetype") = py::none());
  ns["overview"] = qv::make_method(
      "overview", "*, window='all', daily_window=30, recent_limit=8, min_games_for_best=3", &overview,
      py::arg("self"), py::kw_only(), py::arg("window") = "all", py::arg("daily_window") = 30,
      py::arg("recent_limit") = 8, py::arg("min_games_for_best") = 3);
  ns["_load"] = qv::make_method("_load", "", &load_games, py::arg("self"));
  ns["_save_locked"] = qv::make_method("_save_locked", "", &save_locked, py::arg("self"));
  ns["_prune_locked"] = qv::make_method("_prune_locked", "", &prune_locked, py::arg("self"));
  ns["_filter_by_window"] = qv::make_method(
      "_filter_by_window", "games, window",
      [](py::object, py::object games, py::object window) { return filter_by_window(games, window); },
      py::arg("self"), py::arg("games"), py::arg("window"));
  ns["_aggregate_filtered"] = qv::make_method(
      "_aggregate_filtered", "games", [](py::object, py::object games) { return aggregate_filtered(games); },
      py::arg("self"), py::arg("games"));
  qv::make_plain_class(m, "MatchupStore", ns);
}
