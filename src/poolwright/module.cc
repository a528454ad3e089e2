// The extension module service.poolwright: a suggested limited deck from a
// draft's picks and the set's card ratings, and its paste-ready text.
//
// The binding reads the caller's picks, ratings and rows into the core's plain
// numbers and texts, runs the core, and builds every result from the caller's
// own objects: a row of a result is the row that was passed in (or its
// re-rated copy), and values such as an unrated win rate of 0 or a mana value
// of None reach the result as they were stored.
#include <pybind11/pybind11.h>

#include <array>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "common/py_values.h"
#include "poolwright/archetype_rating.h"
#include "poolwright/colour_choice.h"
#include "poolwright/deck_rows.h"
#include "poolwright/deck_rules.h"
#include "poolwright/deck_suggestion.h"
#include "poolwright/interaction.h"
#include "poolwright/main_build.h"
#include "poolwright/mana_base.h"
#include "poolwright/pool_card.h"
#include "poolwright/splash.h"

namespace py = pybind11;
namespace pw = poolwright;

namespace {

// ---------------------------------------------------------------------------
// Python values

PyObject* g_module = nullptr;  // the module itself, for its attributes

PyObject* intern(const char* text) {
  PyObject* s = PyUnicode_InternFromString(text);
  if (!s) throw py::error_already_set();
  return s;
}

// Interned dictionary keys, made once at load.
struct Keys {
  PyObject *cid, *name, *info, *wr, *iwd, *stars, *rarity, *colors, *cmc, *mana_cost, *is_creature,
      *is_land, *gih_wr, *n_games, *cards, *count, *wr_archetype, *wr_aggregate, *n_games_archetype,
      *picks, *curve, *creature_count, *notes, *score, *combo, *main_picks, *splash_color,
      *splash_cards, *net_gain, *main, *lands, *side, *main_count, *lands_count, *side_count,
      *interaction_count, *archetype_aware, *splash, *color;
};
Keys K;

void make_keys() {
  K = Keys{intern("cid"), intern("name"), intern("info"), intern("wr"), intern("iwd"), intern("stars"),
           intern("rarity"), intern("colors"), intern("cmc"), intern("mana_cost"), intern("is_creature"),
           intern("is_land"), intern("gih_wr"), intern("n_games"), intern("cards"), intern("count"),
           intern("wr_archetype"), intern("wr_aggregate"), intern("n_games_archetype"), intern("picks"),
           intern("curve"), intern("creature_count"), intern("notes"), intern("score"), intern("combo"),
           intern("main_picks"), intern("splash_color"), intern("splash_cards"), intern("net_gain"),
           intern("main"), intern("lands"), intern("side"), intern("main_count"), intern("lands_count"),
           intern("side_count"), intern("interaction_count"), intern("archetype_aware"), intern("splash"),
           intern("color")};
}

[[noreturn]] void raise_wrong_type(const char* arg, const char* wanted, PyObject* got) {
  PyErr_Format(PyExc_TypeError, "%s must be %s, not %.200s", arg, wanted, Py_TYPE(got)->tp_name);
  throw py::error_already_set();
}

[[noreturn]] void raise_zero_division() {
  PyErr_SetString(PyExc_ZeroDivisionError, "division by zero");
  throw py::error_already_set();
}

// Declared argument types: exactly the type, a derived one refused.
void want_list(py::handle o, const char* arg) {
  if (!PyList_CheckExact(o.ptr())) raise_wrong_type(arg, "a list", o.ptr());
}
void want_dict(py::handle o, const char* arg) {
  if (!PyDict_CheckExact(o.ptr())) raise_wrong_type(arg, "a dictionary", o.ptr());
}
void want_dict_or_none(py::handle o, const char* arg) {
  if (!o.is_none() && !PyDict_CheckExact(o.ptr())) raise_wrong_type(arg, "a dictionary or None", o.ptr());
}
void want_str(py::handle o, const char* arg) {
  if (!PyUnicode_CheckExact(o.ptr())) raise_wrong_type(arg, "a str", o.ptr());
}
void want_int(py::handle o, const char* arg) {
  if (!PyLong_CheckExact(o.ptr())) raise_wrong_type(arg, "an int", o.ptr());
}

// d.get(key): borrowed, nullptr when missing.
PyObject* get(PyObject* d, PyObject* key) {
  PyObject* v = PyDict_GetItemWithError(d, key);
  if (!v && PyErr_Occurred()) throw py::error_already_set();
  return v;
}

// d[key]: borrowed, KeyError when missing.
PyObject* need(PyObject* d, PyObject* key) {
  PyObject* v = get(d, key);
  if (!v) {
    PyErr_SetObject(PyExc_KeyError, key);
    throw py::error_already_set();
  }
  return v;
}

// Reads a few keys of small dictionaries, as d.get(key) would find them. Rows
// of one document share their key objects (the interpreter's literals are
// interned, a decoded JSON document reuses each key), so the reader learns
// the document's own key object by its text once and then matches keys by
// identity. A dictionary not much larger than the keys wanted is read in one
// pass over its entries; in a larger one each key is looked up.
template <size_t N>
class FieldReader {
 public:
  using Values = std::array<PyObject*, N>;  // borrowed; nullptr when missing

  explicit FieldReader(const std::array<PyObject*, N>& keys) : keys_(keys) {
    for (size_t i = 0; i < N; ++i) learned_[i] = py::reinterpret_borrow<py::object>(keys[i]);
  }

  Values read(PyObject* d) {
    Values values{};
    size_t missing = N;
    if (PyDict_GET_SIZE(d) <= static_cast<Py_ssize_t>(N) + 2) missing = match_by_identity(d, values);
    if (missing > 0) look_up_rest(d, values);
    return values;
  }

  // The values with a reference each, taken before any of them is looked at
  // (a value's own methods could change the dictionary); null when missing.
  std::array<py::object, N> read_held(PyObject* d) {
    Values values = read(d);
    std::array<py::object, N> held;
    for (size_t i = 0; i < N; ++i) {
      if (values[i]) held[i] = py::reinterpret_borrow<py::object>(values[i]);
    }
    return held;
  }

 private:
  // One pass over the entries; returns how many keys it did not meet.
  size_t match_by_identity(PyObject* d, Values& values) const {
    size_t missing = N;
    Py_ssize_t pos = 0;
    PyObject *k, *v;
    while (missing > 0 && PyDict_Next(d, &pos, &k, &v)) {
      for (size_t i = 0; i < N; ++i) {
        if (k == learned_[i].ptr() && !values[i]) {
          values[i] = v;
          --missing;
          break;
        }
      }
    }
    return missing;
  }

  void look_up_rest(PyObject* d, Values& values) {
    for (size_t i = 0; i < N; ++i) {
      if (values[i]) continue;
      if (!tried_[i]) learn(d, i);
      values[i] = get(d, learned_[i].ptr());
    }
  }

  // The first dictionary read gives the key objects of its document.
  void learn(PyObject* d, size_t i) {
    tried_[i] = true;
    Py_ssize_t pos = 0;
    PyObject *k, *v;
    while (PyDict_Next(d, &pos, &k, &v)) {
      if (PyUnicode_CheckExact(k) && PyUnicode_Compare(k, keys_[i]) == 0) {
        learned_[i] = py::reinterpret_borrow<py::object>(k);
        return;
      }
    }
    if (PyErr_Occurred()) throw py::error_already_set();
  }

  std::array<PyObject*, N> keys_;
  std::array<py::object, N> learned_;
  std::array<bool, N> tried_{};
};

// bool(o), with nothing counting as false; the common values are decided
// without a call.
bool truthy(PyObject* o) {
  if (!o || o == Py_None || o == Py_False) return false;
  if (o == Py_True) return true;
  if (PyFloat_CheckExact(o)) return PyFloat_AS_DOUBLE(o) != 0.0;
  if (PyUnicode_CheckExact(o)) return PyUnicode_GET_LENGTH(o) != 0;
  if (PyDict_CheckExact(o)) return PyDict_GET_SIZE(o) != 0;
  if (PyList_CheckExact(o)) return PyList_GET_SIZE(o) != 0;
  if (PyLong_CheckExact(o)) {
    int overflow = 0;
    return PyLong_AsLongLongAndOverflow(o, &overflow) != 0 || overflow != 0;
  }
  return qv::is_truthy(o);
}

// A record read with .get(): a dictionary, or nothing when unset.
PyObject* record_or_null(PyObject* o, const char* what) {
  if (!truthy(o)) return nullptr;
  if (!PyDict_Check(o)) raise_wrong_type(what, "a dictionary", o);
  return o;
}

// `o or 0` as a number.
double number_or_zero(PyObject* o) {
  if (o && PyFloat_CheckExact(o)) {
    double v = PyFloat_AS_DOUBLE(o);
    return v == 0.0 ? 0.0 : v;
  }
  if (o && PyLong_CheckExact(o)) {
    // Whole numbers that a double holds exactly convert without a call.
    constexpr long long kExact = 1LL << 53;
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
    if (!overflow && v > -kExact && v < kExact) return static_cast<double>(v);
  }
  if (!truthy(o)) return 0.0;
  double v = PyFloat_AsDouble(o);
  if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return v;
}

// int(o or 0), held within the range of a long long (buckets and the
// interaction test only compare it with small numbers).
long long whole_or_zero(PyObject* o) {
  if (!o) return 0;
  py::object converted;
  if (!PyLong_CheckExact(o)) {
    if (!truthy(o)) return 0;
    converted = qv::py_int(o);
    o = converted.ptr();
  }
  int overflow = 0;
  long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
  if (overflow) return overflow > 0 ? LLONG_MAX : LLONG_MIN;
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  return v;
}

std::string text_of(PyObject* o) {
  if (PyUnicode_Check(o) && PyUnicode_IS_COMPACT_ASCII(o)) {
    return {static_cast<const char*>(PyUnicode_DATA(o)), static_cast<size_t>(PyUnicode_GET_LENGTH(o))};
  }
  if (PyUnicode_Check(o)) return qv::utf8(o);
  return qv::utf8(py::str(o));
}

// f"{o}": the text a format string gives for a value.
std::string formatted(py::handle o) {
  static PyObject* empty = PyUnicode_FromString("");
  PyObject* r = PyObject_Format(o.ptr(), empty);
  if (!r) throw py::error_already_set();
  return text_of(py::reinterpret_steal<py::object>(r).ptr());
}

py::str to_str(const std::string& s) { return py::str(s.data(), s.size()); }

// (colors or "").upper(), keeping a text that is already upper case.
py::object upper_colors(PyObject* colors) {
  if (!truthy(colors)) return py::str("");
  if (PyUnicode_CheckExact(colors) && PyUnicode_IS_ASCII(colors)) {
    const char* s = reinterpret_cast<const char*>(PyUnicode_DATA(colors));
    bool upper = true;
    for (Py_ssize_t i = 0, n = PyUnicode_GET_LENGTH(colors); i < n && upper; ++i) {
      upper = !(s[i] >= 'a' && s[i] <= 'z');
    }
    if (upper) return py::reinterpret_borrow<py::object>(colors);
  }
  PyObject* r = PyObject_CallMethod(colors, "upper", nullptr);
  if (!r) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(r);
}

// Views of the UTF-8 texts of Python values, for the core's cards. A str
// keeps its UTF-8 form for its lifetime, and the caller holds the values for
// the whole call; texts made here (str() of another value, an upper-cased
// copy) are kept alive by this object.
class Texts {
 public:
  std::string_view view(PyObject* o) {
    if (!PyUnicode_Check(o)) return keep(py::str(o));
    // An ASCII text is its own UTF-8 form.
    if (PyUnicode_IS_COMPACT_ASCII(o)) {
      return {static_cast<const char*>(PyUnicode_DATA(o)), static_cast<size_t>(PyUnicode_GET_LENGTH(o))};
    }
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(o, &size);
    if (!data) throw py::error_already_set();
    return {data, static_cast<size_t>(size)};
  }
  std::string_view keep(py::object text) {
    kept_.push_back(std::move(text));
    return view(kept_.back().ptr());
  }

 private:
  std::vector<py::object> kept_;
};

// A mana cost for the pip count: text, or no pips when unset.
void read_mana_cost(PyObject* cost, pw::CardFacts& card, Texts& texts) {
  if (cost && PyUnicode_Check(cost)) {
    card.mana_cost = texts.view(cost);
  } else if (truthy(cost)) {
    card.mana_cost_is_text = false;
  }
}

bool info_flag(PyObject* info, PyObject* flag) {
  PyObject* record = record_or_null(info, "info");
  return record && truthy(get(record, flag));
}

void set(PyObject* d, PyObject* key, PyObject* value) {
  if (PyDict_SetItem(d, key, value) < 0) throw py::error_already_set();
}
void set(PyObject* d, PyObject* key, py::handle value) { set(d, key, value.ptr()); }

py::list str_list(const std::vector<std::string>& texts) {
  py::list out(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) PyList_SET_ITEM(out.ptr(), i, to_str(texts[i]).release().ptr());
  return out;
}

template <typename Fn>
auto run_core(Fn fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const pw::BadCard& e) {
    throw py::type_error(e.message);
  } catch (const pw::BadColour& e) {
    throw py::value_error("colour letter " + e.letter + " is not one of WUBRG");
  }
}

// ---------------------------------------------------------------------------
// Module constants, read at each use so that callers may tune them.

py::object constant(const char* name) {
  // Interned once per name: the names are string literals, so the pointer is the key.
  static std::vector<std::pair<const char*, PyObject*>> interned;
  PyObject* key = nullptr;
  for (const auto& [text, obj] : interned) {
    if (text == name) key = obj;
  }
  if (!key) {
    key = intern(name);
    interned.emplace_back(name, key);
  }
  PyObject* v = PyObject_GetAttr(g_module, key);
  if (!v) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(v);
}

// int(v) as a C++ integer; a whole number is read without a conversion.
long long int_value(PyObject* v) {
  if (PyLong_CheckExact(v)) {
    long long n = PyLong_AsLongLong(v);
    if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
    return n;
  }
  return qv::py_int_value(v);
}

long long int_constant(const char* name) { return int_value(constant(name).ptr()); }

double float_constant(const char* name) {
  double v = PyFloat_AsDouble(constant(name).ptr());
  if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return v;
}

pw::DeckRules read_rules() {
  pw::DeckRules rules;
  rules.target_spells = int_constant("TARGET_SPELLS");
  rules.lands_total = int_constant("LANDS_TOTAL");
  rules.color_combos.clear();
  for (py::handle combo : constant("_COLOR_COMBOS")) rules.color_combos.push_back(text_of(combo.ptr()));
  rules.curve_target.clear();
  py::object curve = constant("_CURVE_TARGET");
  if (!PyDict_Check(curve.ptr())) raise_wrong_type("_CURVE_TARGET", "a dictionary", curve.ptr());
  Py_ssize_t pos = 0;
  PyObject *bucket, *count;
  while (PyDict_Next(curve.ptr(), &pos, &bucket, &count)) {
    rules.curve_target.push_back({int_value(bucket), int_value(count)});
  }
  rules.curve_total = int_constant("_CURVE_TOTAL");
  rules.target_creatures = int_constant("_TARGET_CREATURES");
  rules.min_creatures = int_constant("_MIN_CREATURES");
  rules.min_pool_for_combo = int_constant("_MIN_POOL_FOR_COMBO");
  rules.interaction_min = int_constant("_INTERACTION_MIN");
  rules.interaction_iwd_thresh = float_constant("_INTERACTION_IWD_THRESH");
  rules.interaction_max_cmc = int_constant("_INTERACTION_MAX_CMC");
  rules.max_splash_cards = int_constant("MAX_SPLASH_CARDS");
  rules.splash_cost_per_card = float_constant("SPLASH_COST_PER_CARD");
  // sum() adds floats with compensation from CPython 3.12 on.
  rules.compensated_sum = PY_VERSION_HEX >= 0x030C0000;
  if (rules.curve_total == 0 || rules.target_spells == 0 || rules.min_creatures == 0) {
    raise_zero_division();
  }
  return rules;
}

// ---------------------------------------------------------------------------
// Rows passed in by the caller

enum Need : unsigned {
  kCid = 1,
  kName = 2,
  kWr = 4,
  kColors = 8,        // row["colors"]
  kUpperColors = 16,  // (row.get("colors") or "").upper()
  kManaCost = 32,     // row["mana_cost"]
  kCmc = 64,
  kStars = 128,
};

// The caller's rows as the core's pool. Holds a reference to every row and
// name it read, so that the views of the core stay valid whatever the rows'
// own comparisons do.
struct RowSet {
  Texts texts;
  pw::Pool pool;
  std::vector<PyObject*> objects;
  std::vector<PyObject*> names;  // nullptr when a row has no name
  std::vector<int> same_as;
  std::vector<py::object> held;

  // Reads the rows of `list`; returns the index of its first row.
  size_t add(PyObject* list, unsigned needs) {
    size_t first = pool.size();
    Py_ssize_t n = PyList_GET_SIZE(list);
    for (Py_ssize_t i = 0; i < n; ++i) add_row(PyList_GET_ITEM(list, i), needs);
    return first;
  }

  void add_row(PyObject* row, unsigned needs) {
    if (!PyDict_Check(row)) raise_wrong_type("a row", "a dictionary", row);
    pw::CardFacts card;
    if (needs & kCid) card.cid = qv::py_int_value(need(row, K.cid));
    PyObject* name = (needs & kName) ? need(row, K.name) : get(row, K.name);
    if (name) card.name = texts.view(name);
    card.wr = number_or_zero((needs & kWr) ? need(row, K.wr) : get(row, K.wr));
    card.iwd = number_or_zero(get(row, K.iwd));
    if (needs & kColors) {
      PyObject* colors = need(row, K.colors);
      if (truthy(colors)) card.colors = texts.view(colors);
    } else if (needs & kUpperColors) {
      card.colors = texts.keep(upper_colors(get(row, K.colors)));
    }
    read_mana_cost((needs & kManaCost) ? need(row, K.mana_cost) : get(row, K.mana_cost), card, texts);
    if (needs & kCmc) card.cmc = whole_or_zero(get(row, K.cmc));
    PyObject* info = get(row, K.info);
    card.is_creature = info_flag(info, K.is_creature);
    card.is_land = info_flag(info, K.is_land);
    if (needs & kStars) card.stars = number_or_zero(get(row, K.stars));
    if (card.is_land && name && PyUnicode_Check(name)) card.name_lower = texts.keep(qv::str_lower(name));
    pool.push_back(std::move(card));
    objects.push_back(row);
    names.push_back(name);
    held.push_back(py::reinterpret_borrow<py::object>(row));
    if (name) held.push_back(py::reinterpret_borrow<py::object>(name));
  }

  // Numbers the cards; rows that compare equal (same id and equal contents)
  // share their class. Call once every row is added.
  void find_equal_rows() {
    pw::number_cards(pool);
    same_as.resize(pool.size());
    for (size_t i = 0; i < pool.size(); ++i) {
      same_as[i] = static_cast<int>(i);
      for (size_t j = 0; j < i; ++j) {
        if (pool[j].cid != pool[i].cid) continue;
        int eq = objects[j] == objects[i] ? 1 : PyObject_RichCompareBool(objects[j], objects[i], Py_EQ);
        if (eq < 0) throw py::error_already_set();
        if (eq) {
          same_as[i] = same_as[j];
          break;
        }
      }
    }
  }

  pw::Rows rows(size_t first, size_t count) const {
    pw::Rows out;
    out.reserve(count);
    for (size_t i = first; i < first + count; ++i) {
      int card = static_cast<int>(i);
      out.push_back({card, pool[i].wr, -1, same_as.empty() ? card : same_as[i]});
    }
    return out;
  }
};

// ---------------------------------------------------------------------------
// Per-pair ratings tables

// What a pair's table says of one card, with the stored objects.
struct Looked {
  bool done = false;
  pw::ArchetypeEntry entry;
  PyObject* gih_wr = nullptr;   // nullptr when the row has none
  PyObject* n_games = nullptr;  // nullptr when unset
};

// The caller's ArchetypeRatings map as the core's source. Holds every table,
// row value and odd row that it reads for the whole call.
class PyArchetypes : public pw::ArchetypeSource {
 public:
  // `key_of_card`: cards with one key share their entries (copies of a card).
  PyArchetypes(PyObject* ratings, const std::vector<PyObject*>& names, const std::vector<int>& key_of_card)
      : ratings_(ratings), names_(names), same_as_(key_of_card) {
    // Room for every colour choice, so that the tables are laid out once.
    by_combo_.reserve(16);
    tables_.reserve(16);
    looked_.reserve(16 * names.size());
    held_.reserve(2 * names.size() * 4);
  }

  int table_for(const std::string& combo) override {
    for (const auto& [key, id] : by_combo_) {
      if (key == combo) return id;
    }
    int id = -1;
    if (ratings_) id = add_table(get(ratings_, to_str(combo).ptr()));
    by_combo_.emplace_back(combo, id);
    return id;
  }

  // A ratings table as a source table; -1 when it is unset.
  int add_table(PyObject* table) {
    if (!truthy(table)) return -1;
    if (!PyDict_Check(table)) raise_wrong_type("archetype_data", "a dictionary or None", table);
    hold(table);
    PyObject* cards = get(table, K.cards);
    if (cards) hold(cards);
    tables_.push_back({record_or_null(cards, "the cards of a ratings table"), looked_.size()});
    looked_.resize(looked_.size() + names_.size());
    return static_cast<int>(tables_.size() - 1);
  }

  pw::ArchetypeEntry entry(int table, const pw::Pool&, const pw::PoolRow& row) override {
    return looked(table, row.card).entry;
  }

  const Looked& looked(int table, int card) {
    int key = same_as_.empty() ? card : same_as_[card];
    Looked& l = looked_[tables_[table].first_looked + key];
    if (l.done) return l;
    l.done = true;
    PyObject* name = names_[card];
    if (!name) {
      PyErr_SetObject(PyExc_KeyError, K.name);
      throw py::error_already_set();
    }
    PyObject* cards = tables_[table].cards;
    PyObject* found = cards ? get(cards, name) : nullptr;
    if (found && !PyDict_CheckExact(found)) hold(found);  // its truth test may run code
    PyObject* arch = record_or_null(found, "a ratings row");
    if (!arch) return l;
    auto [gih_wr, n] = row_fields_.read(arch);
    // Both values are held before either is looked at.
    if (gih_wr) l.gih_wr = hold(gih_wr);
    if (n && truthy(hold(n))) l.n_games = n;
    l.entry.has_wr = gih_wr && gih_wr != Py_None;
    if (l.entry.has_wr) l.entry.wr = number_or_zero(gih_wr);
    l.entry.n_games = number_or_zero(l.n_games);
    return l;
  }

  // The win-rate object a re-rated row plays with.
  PyObject* wr_object(int table, int card, PyObject* own_wr) {
    const Looked& l = looked(table, card);
    return pw::trusted(l.entry) ? l.gih_wr : own_wr;
  }

 private:
  // Keeps a value of a table alive for the whole call, whatever happens to the table.
  PyObject* hold(PyObject* value) {
    held_.push_back(py::reinterpret_borrow<py::object>(value));
    return value;
  }

  struct Table {
    PyObject* cards = nullptr;  // nullptr: no "cards" entry
    size_t first_looked = 0;    // the table's entries in looked_, one per card key
  };
  PyObject* ratings_;
  const std::vector<PyObject*>& names_;
  const std::vector<int>& same_as_;
  std::vector<std::pair<std::string, int>> by_combo_;
  std::vector<Table> tables_;
  std::vector<Looked> looked_;
  std::vector<py::object> held_;
  FieldReader<2> row_fields_{{K.gih_wr, K.n_games}};
};

PyObject* zero() {
  static PyObject* z = PyLong_FromLong(0);
  return z;
}

PyObject* one() {
  static PyObject* o = PyLong_FromLong(1);
  return o;
}

// {**row, "wr": ..., "wr_archetype": ..., "wr_aggregate": ..., "n_games_archetype": ...}
py::object rerated_copy(PyObject* row, const Looked& l) {
  PyObject* own_wr = need(row, K.wr);
  py::object copy = py::reinterpret_steal<py::object>(PyDict_Copy(row));
  if (!copy) throw py::error_already_set();
  bool trusted = pw::trusted(l.entry);
  if (trusted) set(copy.ptr(), K.wr, l.gih_wr);
  set(copy.ptr(), K.wr_archetype, trusted ? l.gih_wr : Py_None);
  set(copy.ptr(), K.wr_aggregate, own_wr);
  set(copy.ptr(), K.n_games_archetype, l.n_games ? l.n_games : zero());
  return copy;
}

// The caller's row of a core row, or its re-rated copy (one copy per row and
// table, so a row listed twice is the same object twice).
class RowObjects {
 public:
  RowObjects(const RowSet& set, PyArchetypes& source) : set_(set), source_(source) {}

  py::object operator()(const pw::PoolRow& row) {
    PyObject* own = set_.objects[row.card];
    if (row.table < 0) return py::reinterpret_borrow<py::object>(own);
    for (const auto& [table, card, copy] : copies_) {
      if (table == row.table && card == row.card) return copy;
    }
    py::object copy = rerated_copy(own, source_.looked(row.table, row.card));
    copies_.push_back({row.table, row.card, copy});
    return copy;
  }

  py::list list(const pw::Rows& rows) {
    py::list out(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) PyList_SET_ITEM(out.ptr(), i, (*this)(rows[i]).release().ptr());
    return out;
  }

 private:
  struct Copy {
    int table, card;
    py::object copy;
  };
  const RowSet& set_;
  PyArchetypes& source_;
  std::vector<Copy> copies_;
};

py::dict curve_dict(const std::array<long long, 6>& curve) {
  py::dict out;
  for (int b = 1; b <= 6; ++b) set(out.ptr(), py::int_(b).ptr(), py::int_(curve[b - 1]).ptr());
  return out;
}

// ---------------------------------------------------------------------------
// Picks resolved through the card index

// One resolved pick: the values a PoolCard holds, as stored, and its record's
// creature flag as stored.
struct ResolvedPick {
  py::object cid, name, info, wr, iwd, stars, rarity, colors, cmc, mana_cost, is_creature;
};

std::vector<ResolvedPick> resolve_picks(PyObject* picks, PyObject* ratings_cards) {
  py::object lookup_local = constant("lookup_local");
  std::vector<ResolvedPick> out;
  FieldReader<6> record_fields{{K.name, K.is_land, K.cmc, K.mana_cost, K.colors, K.is_creature}};
  FieldReader<4> rating_fields{{K.gih_wr, K.iwd, K.stars, K.rarity}};
  auto held = [](PyObject* v) { return py::reinterpret_borrow<py::object>(v); };
  auto held_or_null = [](PyObject* v) { return v ? py::reinterpret_borrow<py::object>(v) : py::object(); };
  auto set_or_zero = [&](PyObject* v) { return held(truthy(v) ? v : zero()); };
  auto or_none = [&](PyObject* v) { return held(v ? v : Py_None); };
  Py_ssize_t n = PyList_GET_SIZE(picks);
  out.reserve(n);
  for (Py_ssize_t i = 0; i < n; ++i) {
    py::object cid = qv::py_int(PyList_GET_ITEM(picks, i));
    PyObject* found = PyObject_CallOneArg(lookup_local.ptr(), cid.ptr());
    if (!found) throw py::error_already_set();
    py::object record = py::reinterpret_steal<py::object>(found);
    PyObject* rec = record_or_null(record.ptr(), "a card record");
    if (!rec) continue;
    auto [name, is_land, cmc, cost, colors, is_creature] = record_fields.read_held(rec);
    if (!truthy(name.ptr()) || truthy(is_land.ptr())) continue;
    py::object rating = held_or_null(get(ratings_cards, name.ptr()));
    if (!record_or_null(rating.ptr(), "a ratings row")) rating = py::object();
    std::array<py::object, 4> row;
    if (rating) row = rating_fields.read_held(rating.ptr());
    auto& [gih_wr, iwd, stars, rarity] = row;
    out.push_back(ResolvedPick{cid, name, record, set_or_zero(gih_wr.ptr()), set_or_zero(iwd.ptr()),
                               or_none(stars.ptr()), or_none(rarity.ptr()), upper_colors(colors.ptr()),
                               cmc ? cmc : held(zero()), cost ? cost : py::str(""),
                               is_creature ? is_creature : held(Py_False)});
  }
  return out;
}

// The "cards" map of a ratings table, or an empty map.
py::object ratings_cards_of(py::handle ratings) {
  PyObject* cards = truthy(ratings.ptr()) ? get(ratings.ptr(), K.cards) : nullptr;
  if (!truthy(cards)) return py::dict();
  want_dict(cards, "ratings_cards");
  return py::reinterpret_borrow<py::object>(cards);
}

// Dictionaries with one fixed key order. A copy of a dictionary that already
// holds the keys is made without the resizes that inserting them one by one
// takes; a field whose value is the shape's usual one (the same object) is
// left as copied.
class DictShape {
 public:
  struct Field {
    PyObject* key;
    PyObject* usual = Py_None;
  };

  explicit DictShape(std::initializer_list<Field> fields) : fields_(fields), shape_(PyDict_New()) {
    if (!shape_) throw py::error_already_set();
    for (const Field& f : fields_) {
      Py_INCREF(f.usual);  // the shape lives as long as the module
      set(shape_, f.key, f.usual);
    }
  }
  // The values in key order.
  py::dict make(std::initializer_list<PyObject*> values) const {
    py::dict d = py::reinterpret_steal<py::dict>(PyDict_Copy(shape_));
    if (!d) throw py::error_already_set();
    size_t i = 0;
    for (PyObject* value : values) {
      const Field& f = fields_[i++];
      if (value != f.usual) set(d.ptr(), f.key, value);
    }
    return d;
  }

 private:
  std::vector<Field> fields_;
  PyObject* shape_;  // lives as long as the module
};

py::dict pool_card_dict(const ResolvedPick& p) {
  static const DictShape shape{{K.cid},   {K.name},   {K.info},   {K.wr},  {K.iwd},
                               {K.stars}, {K.rarity}, {K.colors}, {K.cmc}, {K.mana_cost}};
  return shape.make({p.cid.ptr(), p.name.ptr(), p.info.ptr(), p.wr.ptr(), p.iwd.ptr(), p.stars.ptr(),
                     p.rarity.ptr(), p.colors.ptr(), p.cmc.ptr(), p.mana_cost.ptr()});
}

pw::CardFacts facts_of(const ResolvedPick& p, Texts& texts) {
  pw::CardFacts card;
  card.cid = whole_or_zero(p.cid.ptr());  // already a whole number
  card.name = texts.view(p.name.ptr());
  card.colors = texts.view(p.colors.ptr());
  read_mana_cost(p.mana_cost.ptr(), card, texts);
  card.cmc = whole_or_zero(p.cmc.ptr());
  card.wr = number_or_zero(p.wr.ptr());
  card.iwd = number_or_zero(p.iwd.ptr());
  card.stars = number_or_zero(p.stars.ptr());
  card.is_creature = truthy(p.is_creature.ptr());
  return card;
}

// ---------------------------------------------------------------------------
// Deck rows

struct DeckRowValues {
  PyObject *cid, *name, *wr, *stars, *rarity, *colors, *mana_cost, *cmc;
  bool is_creature, is_land;
};

py::dict deck_row_dict(const DeckRowValues& v, long long count) {
  static const DictShape shape{{K.cid},         {K.name},        {K.count, one()}, {K.wr},
                               {K.stars},       {K.rarity},      {K.colors},       {K.mana_cost},
                               {K.cmc},         {K.is_creature, Py_False},         {K.is_land, Py_False}};
  py::int_ n(count);
  return shape.make({v.cid, v.name, n.ptr(), v.wr, v.stars, v.rarity, v.colors, v.mana_cost, v.cmc,
                     v.is_creature ? Py_True : Py_False, v.is_land ? Py_True : Py_False});
}

// ---------------------------------------------------------------------------
// suggest_deck

py::object suggest_deck(py::object picks, py::object ratings, py::object archetype_ratings) {
  want_list(picks, "picks");
  want_dict_or_none(ratings, "ratings");
  want_dict_or_none(archetype_ratings, "archetype_ratings");
  py::object ratings_cards = ratings_cards_of(ratings);
  pw::DeckRules rules = read_rules();

  std::vector<ResolvedPick> resolved = resolve_picks(picks.ptr(), ratings_cards.ptr());
  if (resolved.size() < pw::kFewestResolvedPicks) return py::none();
  Texts texts;
  pw::Pool pool;
  pool.reserve(resolved.size());
  std::vector<PyObject*> names;
  names.reserve(resolved.size());
  for (const ResolvedPick& p : resolved) {
    pool.push_back(facts_of(p, texts));
    names.push_back(p.name.ptr());
  }
  pw::number_cards(pool);
  std::vector<int> same_as;
  same_as.reserve(pool.size());
  for (const pw::CardFacts& card : pool) same_as.push_back(card.cid_id);

  bool aware = truthy(archetype_ratings.ptr());
  PyArchetypes source(aware ? archetype_ratings.ptr() : nullptr, names, same_as);
  std::optional<pw::DeckSuggestion> deck = run_core([&] { return pw::suggest_deck(pool, source, rules); });
  if (!deck) return py::none();

  auto wr_of = [&](const pw::PoolRow& row) {
    PyObject* own = resolved[row.card].wr.ptr();
    return row.table < 0 ? own : source.wr_object(row.table, row.card, own);
  };
  auto rows_list = [&](const std::vector<pw::DeckRow>& rows, long long& total) {
    py::list out(rows.size());
    total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      const ResolvedPick& p = resolved[rows[i].kept.card];
      DeckRowValues v{p.cid.ptr(),    p.name.ptr(),   wr_of(rows[i].kept), p.stars.ptr(),
                      p.rarity.ptr(), p.colors.ptr(), p.mana_cost.ptr(),   p.cmc.ptr(),
                      pool[rows[i].kept.card].is_creature, /*is_land=*/false};  // lands never resolve
      PyList_SET_ITEM(out.ptr(), i, deck_row_dict(v, rows[i].count).release().ptr());
      total += rows[i].count;
    }
    return out;
  };

  long long main_count = 0, side_count = 0, lands_count = 0;
  py::list main = rows_list(deck->main, main_count);
  py::list side = rows_list(deck->side, side_count);
  py::object basics = constant("_COLOR_TO_BASIC");
  py::dict lands;
  for (const pw::LandShare& share : deck->lands) lands[basics[to_str(share.colour)]] = py::int_(share.count);
  Py_ssize_t pos = 0;
  PyObject *land, *count;
  while (PyDict_Next(lands.ptr(), &pos, &land, &count)) lands_count += PyLong_AsLongLong(count);
  py::object splash = py::none();
  if (deck->has_splash) {
    py::list cards(deck->splash_cards.size());
    for (size_t i = 0; i < deck->splash_cards.size(); ++i) {
      const pw::PoolRow& row = deck->splash_cards[i];
      py::dict card;
      set(card.ptr(), K.name, resolved[row.card].name);
      set(card.ptr(), K.wr, wr_of(row));
      PyList_SET_ITEM(cards.ptr(), i, card.release().ptr());
    }
    py::dict record;
    set(record.ptr(), K.color, to_str(deck->splash_color));
    set(record.ptr(), K.cards, cards);
    splash = record;
  }

  static const DictShape shape{{K.colors},     {K.main},           {K.lands},
                               {K.side},       {K.main_count},     {K.lands_count},
                               {K.side_count}, {K.score},          {K.curve},
                               {K.creature_count}, {K.interaction_count}, {K.notes},
                               {K.archetype_aware}, {K.splash}};
  return shape.make({to_str(deck->colors).ptr(), main.ptr(), lands.ptr(), side.ptr(),
                     py::int_(main_count).ptr(), py::int_(lands_count).ptr(), py::int_(side_count).ptr(),
                     py::float_(deck->score).ptr(), curve_dict(deck->curve).ptr(),
                     py::int_(deck->creature_count).ptr(), py::int_(deck->interaction_count).ptr(),
                     str_list(deck->notes).ptr(), aware ? Py_True : Py_False, splash.ptr()});
}

// ---------------------------------------------------------------------------
// format_deck_text

// "<count> <name>" lines of deck rows with their lower-case names.
std::vector<pw::TextLine> text_lines(py::handle rows) {
  std::vector<pw::TextLine> lines;
  for (py::handle row : rows) {
    py::object name = row[py::handle(K.name)];
    py::object count = row[py::handle(K.count)];
    py::object lower = name.attr("lower")();
    lines.push_back({text_of(lower.ptr()), formatted(count) + " " + formatted(name)});
  }
  return lines;
}

py::str format_deck_text(py::object suggestion) {
  want_dict(suggestion, "suggestion");
  if (PyDict_GET_SIZE(suggestion.ptr()) == 0) return py::str("");
  std::vector<pw::TextLine> main = text_lines(need(suggestion.ptr(), K.main));
  std::vector<std::string> land_lines;
  py::object lands = py::reinterpret_borrow<py::object>(need(suggestion.ptr(), K.lands));
  for (py::handle item : lands.attr("items")()) {
    py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
    land_lines.push_back(formatted(pair[1]) + " " + formatted(pair[0]));
  }
  PyObject* side = get(suggestion.ptr(), K.side);
  std::vector<pw::TextLine> side_lines;
  if (truthy(side)) side_lines = text_lines(side);
  return to_str(pw::deck_text(std::move(main), land_lines, std::move(side_lines)));
}

// ---------------------------------------------------------------------------
// The steps, one function each

py::list resolve_picks_fn(py::object picks, py::object ratings_cards) {
  want_list(picks, "picks");
  want_dict(ratings_cards, "ratings_cards");
  std::vector<ResolvedPick> resolved = resolve_picks(picks.ptr(), ratings_cards.ptr());
  py::list out(resolved.size());
  for (size_t i = 0; i < resolved.size(); ++i) PyList_SET_ITEM(out.ptr(), i, pool_card_dict(resolved[i]).release().ptr());
  return out;
}

py::list aggregate_by_name_fn(py::object picks) {
  want_list(picks, "picks");
  RowSet given;
  given.add(picks.ptr(), kName | kCmc | kStars);
  pw::number_cards(given.pool);
  std::vector<pw::DeckRow> rows = pw::aggregate_by_name(given.pool, given.rows(0, given.pool.size()));
  py::list out(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    PyObject* pick = given.objects[rows[i].kept.card];
    auto or_none = [](PyObject* v) { return v ? v : Py_None; };
    const pw::CardFacts& card = given.pool[rows[i].kept.card];
    DeckRowValues v{need(pick, K.cid),         need(pick, K.name),       need(pick, K.wr),
                    or_none(get(pick, K.stars)), or_none(get(pick, K.rarity)), need(pick, K.colors),
                    need(pick, K.mana_cost),   need(pick, K.cmc),        card.is_creature,
                    card.is_land};
    PyList_SET_ITEM(out.ptr(), i, deck_row_dict(v, rows[i].count).release().ptr());
  }
  return out;
}

bool is_interaction_fn(py::object card) {
  want_dict(card, "card");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add_row(card.ptr(), kCmc);
  return pw::is_interaction(given.pool[0], rules);
}

py::tuple enforce_interaction_floor_fn(py::object picks, py::object all_cards) {
  want_list(picks, "picks");
  want_list(all_cards, "all_cards");
  pw::DeckRules rules = read_rules();
  RowSet given;
  size_t n_picks = PyList_GET_SIZE(picks.ptr());
  given.add(picks.ptr(), kCid | kName | kWr | kCmc);
  size_t first_card = given.add(all_cards.ptr(), kCid | kCmc);
  given.find_equal_rows();
  pw::InteractionFloor floor = pw::enforce_interaction_floor(
      given.pool, given.rows(0, n_picks), given.rows(first_card, given.pool.size() - first_card), rules);
  PyArchetypes none(nullptr, given.names, given.same_as);
  py::object new_picks = floor.unchanged ? picks : RowObjects(given, none).list(floor.picks);
  return py::make_tuple(new_picks, str_list(floor.notes));
}

py::object rescored_for_archetype_fn(py::object cards, py::object archetype_data) {
  want_list(cards, "cards");
  want_dict_or_none(archetype_data, "archetype_data");
  if (!truthy(archetype_data.ptr())) return cards;
  RowSet given;
  given.add(cards.ptr(), kName | kWr);
  PyArchetypes source(nullptr, given.names, given.same_as);
  int table = source.add_table(archetype_data.ptr());
  py::list out(given.pool.size());
  for (size_t i = 0; i < given.pool.size(); ++i) {
    PyList_SET_ITEM(out.ptr(), i,
                    rerated_copy(given.objects[i], source.looked(table, static_cast<int>(i))).release().ptr());
  }
  return out;
}

py::dict build_record(const pw::Build& build, RowObjects& objects) {
  py::dict out;
  set(out.ptr(), K.picks, objects.list(build.picks));
  set(out.ptr(), K.curve, curve_dict(build.curve));
  set(out.ptr(), K.creature_count, py::int_(build.creature_count));
  set(out.ptr(), K.notes, str_list(build.notes));
  return out;
}

py::dict build_main_smart_fn(py::object playable) {
  want_list(playable, "playable");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add(playable.ptr(), kCid | kName | kWr | kCmc);
  given.find_equal_rows();
  pw::Build build = pw::build_main_smart(given.pool, given.rows(0, given.pool.size()), rules);
  PyArchetypes none(nullptr, given.names, given.same_as);
  RowObjects objects(given, none);
  return build_record(build, objects);
}

py::dict scale_curve_fn(py::object target, py::object total) {
  want_dict(target, "target");
  want_int(total, "total");
  long long curve_total = int_constant("_CURVE_TOTAL");
  if (curve_total == 0) raise_zero_division();
  std::vector<long long> weights;
  std::vector<py::handle> keys;
  for (auto item : py::reinterpret_borrow<py::dict>(target)) {
    keys.push_back(item.first);
    weights.push_back(qv::py_int_value(item.second));
  }
  std::vector<long long> counts =
      pw::share_by_largest_remainder(weights, qv::py_int_value(total), curve_total);
  py::dict out;
  for (size_t i = 0; i < keys.size(); ++i) out[keys[i]] = py::int_(counts[i]);
  return out;
}

py::object score_build_fn(py::object build, py::object pool_size) {
  want_dict(build, "build");
  want_int(pool_size, "pool_size");
  pw::DeckRules rules = read_rules();
  PyObject* picks = need(build.ptr(), K.picks);
  if (!truthy(picks)) return py::int_(-1);
  pw::ScoredBuild scored;
  for (py::handle pick : py::reinterpret_borrow<py::object>(picks)) {
    scored.wrs.push_back(number_or_zero(py::object(pick[py::handle(K.wr)]).ptr()));
  }
  py::object curve = py::reinterpret_borrow<py::object>(need(build.ptr(), K.curve));
  for (const pw::CurveSlot& slot : rules.curve_target) {
    scored.curve_counts.push_back(number_or_zero(curve.attr("get")(py::int_(slot.bucket), 0).ptr()));
  }
  scored.creature_count = qv::py_int_value(need(build.ptr(), K.creature_count));
  return py::float_(pw::score_build(scored, qv::py_int_value(pool_size), rules));
}

py::object pick_best_combo_fn(py::object cards, py::object archetype_ratings) {
  want_list(cards, "cards");
  want_dict(archetype_ratings, "archetype_ratings");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add(cards.ptr(), kCid | kName | kWr | kColors | kCmc);
  given.find_equal_rows();
  PyArchetypes source(archetype_ratings.ptr(), given.names, given.same_as);
  std::optional<pw::ComboChoice> best = run_core(
      [&] { return pw::pick_best_combo(given.pool, given.rows(0, given.pool.size()), source, rules); });
  if (!best) return py::none();
  RowObjects objects(given, source);
  py::dict build = build_record(best->build, objects);
  py::dict out;
  set(out.ptr(), K.score, py::float_(best->score));
  set(out.ptr(), K.combo, to_str(best->combo));
  for (auto item : build) out[item.first] = item.second;
  return out;
}

py::object try_splash_fn(py::object combo, py::object main_picks, py::object all_cards,
                         py::object archetype_ratings) {
  want_str(combo, "combo");
  want_list(main_picks, "main_picks");
  want_list(all_cards, "all_cards");
  want_dict(archetype_ratings, "archetype_ratings");
  pw::DeckRules rules = read_rules();
  RowSet given;
  size_t n_main = PyList_GET_SIZE(main_picks.ptr());
  given.add(main_picks.ptr(), kCid | kWr);
  size_t first_card = given.add(all_cards.ptr(), kCid | kUpperColors);
  given.find_equal_rows();
  PyArchetypes source(archetype_ratings.ptr(), given.names, given.same_as);
  std::optional<pw::Splash> splash = run_core([&] {
    return pw::try_splash(given.pool, text_of(combo.ptr()), given.rows(0, n_main),
                          given.rows(first_card, given.pool.size() - first_card), source, rules);
  });
  if (!splash) return py::none();
  RowObjects objects(given, source);
  py::dict out;
  set(out.ptr(), K.combo, to_str(splash->combo));
  set(out.ptr(), K.main_picks, objects.list(splash->main_picks));
  set(out.ptr(), K.splash_color, to_str(splash->splash_color));
  set(out.ptr(), K.splash_cards, objects.list(splash->splash_cards));
  set(out.ptr(), K.net_gain, py::float_(splash->net_gain));
  return out;
}

py::dict build_mana_base_fn(py::object combo, py::object main_picks, py::object splash_colors) {
  want_str(combo, "combo");
  want_list(main_picks, "main_picks");
  want_str(splash_colors, "splash_colors");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add(main_picks.ptr(), kManaCost);
  std::vector<pw::LandShare> lands = run_core([&] {
    return pw::build_mana_base(text_of(combo.ptr()), given.pool, given.rows(0, given.pool.size()),
                               text_of(splash_colors.ptr()), rules);
  });
  py::object basics = constant("_COLOR_TO_BASIC");
  py::dict out;
  for (const pw::LandShare& share : lands) out[basics[to_str(share.colour)]] = py::int_(share.count);
  return out;
}

py::str canonicalize_combo_fn(py::object combo) {
  want_str(combo, "combo");
  return to_str(run_core([&] { return pw::canonicalize_combo(text_of(combo.ptr())); }));
}

void add_constants(py::module_& m) {
  pw::DeckRules rules;
  m.attr("TARGET_SPELLS") = rules.target_spells;
  m.attr("LANDS_TOTAL") = rules.lands_total;
  py::list combos;
  for (const std::string& c : rules.color_combos) combos.append(to_str(c));
  m.attr("_COLOR_COMBOS") = combos;
  py::dict basics;
  basics["W"] = "Plains";
  basics["U"] = "Island";
  basics["B"] = "Swamp";
  basics["R"] = "Mountain";
  basics["G"] = "Forest";
  m.attr("_COLOR_TO_BASIC") = basics;
  py::dict curve;
  long long total = 0;
  for (const pw::CurveSlot& slot : rules.curve_target) {
    curve[py::int_(slot.bucket)] = py::int_(slot.count);
    total += slot.count;
  }
  m.attr("_CURVE_TARGET") = curve;
  m.attr("_CURVE_TOTAL") = total;
  m.attr("_TARGET_CREATURES") = rules.target_creatures;
  m.attr("_MIN_CREATURES") = rules.min_creatures;
  m.attr("_MIN_POOL_FOR_COMBO") = rules.min_pool_for_combo;
  m.attr("_INTERACTION_MIN") = rules.interaction_min;
  m.attr("_INTERACTION_IWD_THRESH") = rules.interaction_iwd_thresh;
  m.attr("_INTERACTION_MAX_CMC") = rules.interaction_max_cmc;
  m.attr("MAX_SPLASH_CARDS") = rules.max_splash_cards;
  m.attr("SPLASH_COST_PER_CARD") = rules.splash_cost_per_card;
}

}  // namespace

PYBIND11_MODULE(poolwright, m) {
  g_module = m.ptr();
  make_keys();
  // Without the card index the module cannot resolve a pick: fail the load.
  m.attr("lookup_local") = py::module_::import("service.quillbook").attr("lookup_local");
  add_constants(m);

  m.def("suggest_deck", &suggest_deck, py::arg("picks"), py::arg("ratings"),
        py::arg("archetype_ratings") = py::none(),
        "A suggested limited deck from a draft's picks and the set's ratings, or None.");
  m.def("format_deck_text", &format_deck_text, py::arg("suggestion"), "The deck as paste-ready text.");
  m.def("_resolve_picks", &resolve_picks_fn, py::arg("picks"), py::arg("ratings_cards"));
  m.def("_aggregate_by_name", &aggregate_by_name_fn, py::arg("picks"));
  m.def("_is_interaction", &is_interaction_fn, py::arg("card"));
  m.def("_enforce_interaction_floor", &enforce_interaction_floor_fn, py::arg("picks"), py::arg("all_cards"));
  m.def("_rescored_for_archetype", &rescored_for_archetype_fn, py::arg("cards"), py::arg("archetype_data"));
  m.def("_build_main_smart", &build_main_smart_fn, py::arg("playable"));
  m.def("_scale_curve", &scale_curve_fn, py::arg("target"), py::arg("total"));
  m.def("_score_build", &score_build_fn, py::arg("build"), py::arg("pool_size"));
  m.def("_pick_best_combo", &pick_best_combo_fn, py::arg("cards"), py::arg("archetype_ratings"));
  m.def("_try_splash", &try_splash_fn, py::arg("combo"), py::arg("main_picks"), py::arg("all_cards"),
        py::arg("archetype_ratings"));
  m.def("_build_mana_base", &build_mana_base_fn, py::arg("combo"), py::arg("main_picks"),
        py::arg("splash_colors") = py::str(""));
  m.def("_canonicalize_combo", &canonicalize_combo_fn, py::arg("combo"));
}
