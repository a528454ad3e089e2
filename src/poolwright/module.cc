// The extension module service.poolwright: a suggested limited deck from a
// draft's picks and the set's card ratings, and its paste-ready text.
//
// The binding reads the caller's picks, ratings and rows into the core's plain
// numbers and texts, runs the core, and builds every result from the caller's
// own objects: a row of a result is the row that was passed in (or its
// re-rated copy), and values such as an unrated win rate of 0 or a mana value
// of None reach the result as they were stored.
//
// Reading a value can run the caller's code (__index__, __float__, __bool__,
// __len__, a key's __eq__, a replaced card index), which may change the very
// lists and dicts being read. Every value is therefore held from the moment it
// is read, and lists are walked as Python walks them, by position against
// their current length.
#include <pybind11/pybind11.h>

#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/python/argument_types.h"
#include "common/python/calls.h"
#include "common/python/dict_access.h"
#include "common/python/module_constants.h"
#include "common/python/new_reference.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/python/sibling_import.h"
#include "poolwright/color_choice.h"
#include "poolwright/deck_rows.h"
#include "poolwright/deck_rules.h"
#include "poolwright/deck_suggestion.h"
#include "poolwright/interaction.h"
#include "poolwright/main_build.h"
#include "poolwright/mana_base.h"
#include "poolwright/pair_ratings.h"
#include "poolwright/pool_card.h"
#include "poolwright/splash.h"

namespace py = pybind11;
namespace pw = qv::poolwright;

namespace {

// ---------------------------------------------------------------------------
// Python values

qv::ModuleAttrs g_module;  // the module's tunable constants and card index

// The dictionary keys the module reads and writes.
struct Keys {
  py::str cid = qv::interned("cid"), name = qv::interned("name"), info = qv::interned("info"),
          wr = qv::interned("wr"), iwd = qv::interned("iwd"), stars = qv::interned("stars"),
          rarity = qv::interned("rarity"), colors = qv::interned("colors"), cmc = qv::interned("cmc"),
          mana_cost = qv::interned("mana_cost"), is_creature = qv::interned("is_creature"),
          is_land = qv::interned("is_land"), gih_wr = qv::interned("gih_wr"), n_games = qv::interned("n_games"),
          cards = qv::interned("cards"), count = qv::interned("count"),
          wr_archetype = qv::interned("wr_archetype"), wr_aggregate = qv::interned("wr_aggregate"),
          n_games_archetype = qv::interned("n_games_archetype"), picks = qv::interned("picks"),
          curve = qv::interned("curve"), creature_count = qv::interned("creature_count"),
          notes = qv::interned("notes"), score = qv::interned("score"), combo = qv::interned("combo"),
          main_picks = qv::interned("main_picks"), splash_color = qv::interned("splash_color"),
          splash_cards = qv::interned("splash_cards"), net_gain = qv::interned("net_gain"),
          main = qv::interned("main"), lands = qv::interned("lands"), side = qv::interned("side"),
          main_count = qv::interned("main_count"), lands_count = qv::interned("lands_count"),
          side_count = qv::interned("side_count"), interaction_count = qv::interned("interaction_count"),
          archetype_aware = qv::interned("archetype_aware"), splash = qv::interned("splash"),
          color = qv::interned("color");
};
const Keys* K = nullptr;  // made at load; lives as long as the process

[[noreturn]] void raise_zero_division() {
  PyErr_SetString(PyExc_ZeroDivisionError, "division by zero");
  throw py::error_already_set();
}

// Declared argument types: exactly the type, a derived one refused.
void want_list(py::handle o, const char* arg) { qv::require_list(o, arg, "a list", qv::Subclasses::refused); }
void want_dict(py::handle o, const char* arg) {
  qv::require_dict(o, arg, "a dictionary", qv::Subclasses::refused);
}
void want_dict_or_none(py::handle o, const char* arg) {
  qv::require_dict_or_none(o, arg, "a dictionary or None", qv::Subclasses::refused);
}
void want_str(py::handle o, const char* arg) { qv::require_str(o, arg, "a str", qv::Subclasses::refused); }
void want_int(py::handle o, const char* arg) { qv::require_int(o, arg, "an int", qv::Subclasses::refused); }

// Reads a few keys of small dictionaries, as d.get(key) would find them. Rows
// of one document share their key objects (the interpreter's literals are
// interned, a decoded JSON document reuses each key), so the reader learns
// the document's own key object by its text once and then matches keys by
// identity. A dictionary not much larger than the keys wanted is read in one
// pass over its entries; in a larger one each key is looked up.
template <size_t N>
class FieldReader {
 public:
  // The values, each held from the moment it is read (a later lookup may run
  // a key's __eq__, which can change the dictionary); null when missing.
  using Values = std::array<py::object, N>;

  explicit FieldReader(const std::array<py::handle, N>& keys) {
    for (size_t i = 0; i < N; ++i) keys_[i] = learned_[i] = py::reinterpret_borrow<py::object>(keys[i]);
  }

  Values read(py::handle d) {
    Values values;
    size_t missing = N;
    if (PyDict_GET_SIZE(d.ptr()) <= static_cast<Py_ssize_t>(N) + 2) missing = match_by_identity(d, values);
    if (missing > 0) look_up_rest(d, values);
    return values;
  }

 private:
  // One pass over the entries, running no code; returns how many keys it did not meet.
  size_t match_by_identity(py::handle d, Values& values) const {
    size_t missing = N;
    Py_ssize_t pos = 0;
    PyObject *k, *v;
    while (missing > 0 && PyDict_Next(d.ptr(), &pos, &k, &v)) {
      for (size_t i = 0; i < N; ++i) {
        if (k == learned_[i].ptr() && !values[i]) {
          values[i] = py::reinterpret_borrow<py::object>(v);
          --missing;
          break;
        }
      }
    }
    return missing;
  }

  void look_up_rest(py::handle d, Values& values) {
    for (size_t i = 0; i < N; ++i) {
      if (values[i]) continue;
      if (!tried_[i]) learn(d, i);
      values[i] = qv::dict_lookup(d, learned_[i]);
    }
  }

  // The first dictionary read gives the key objects of its document. Only
  // exact str keys are compared, which runs no code.
  void learn(py::handle d, size_t i) {
    tried_[i] = true;
    Py_ssize_t pos = 0;
    PyObject *k, *v;
    while (PyDict_Next(d.ptr(), &pos, &k, &v)) {
      if (PyUnicode_CheckExact(k) && PyUnicode_Compare(k, keys_[i].ptr()) == 0) {
        learned_[i] = py::reinterpret_borrow<py::object>(k);
        return;
      }
    }
    if (PyErr_Occurred()) throw py::error_already_set();
  }

  std::array<py::object, N> keys_;
  std::array<py::object, N> learned_;
  std::array<bool, N> tried_{};
};

// A record read with .get(): a dictionary, or nothing when unset. The caller
// holds `o`: its truth test may run code.
bool is_record(py::handle o, const char* what) {
  if (!qv::is_truthy(o)) return false;
  if (!PyDict_Check(o.ptr())) qv::raise_wrong_type(what, "a dictionary", o);
  return true;
}

// `o or 0` as a number.
double number_or_zero(py::handle h) {
  PyObject* o = h.ptr();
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
  if (!qv::is_truthy(h)) return 0.0;
  // PyFloat_AsDouble, not float(): a text is refused, never parsed.
  double v = PyFloat_AsDouble(o);
  if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  return v;
}

// int(o or 0), held within the range of a long long (buckets and the
// interaction test only compare it with small numbers).
long long whole_or_zero(py::handle h) {
  if (!h) return 0;
  py::object converted;
  PyObject* o = h.ptr();
  if (!PyLong_CheckExact(o)) {
    if (!qv::is_truthy(h)) return 0;
    converted = qv::py_int(h);
    o = converted.ptr();
  }
  int overflow = 0;
  long long v = PyLong_AsLongLongAndOverflow(o, &overflow);
  if (overflow) return overflow > 0 ? LLONG_MAX : LLONG_MIN;
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  return v;
}

// f"{o}": the text a format string gives for a value.
std::string formatted(py::handle o) {
  static PyObject* empty = PyUnicode_FromString("");
  return qv::text_of(qv::steal_or_throw(PyObject_Format(o.ptr(), empty)));
}

// (colors or "").upper(), keeping a text that is already upper case.
py::object upper_colors(py::handle colors) {
  if (!qv::is_truthy(colors)) return py::str("");
  if (PyUnicode_CheckExact(colors.ptr())) {
    if (std::optional<std::string_view> letters = qv::ascii_view(colors)) {
      bool upper = true;
      for (char ch : *letters) upper = upper && !(ch >= 'a' && ch <= 'z');
      if (upper) return py::reinterpret_borrow<py::object>(colors);
    }
  }
  return qv::steal_or_throw(PyObject_CallMethod(colors.ptr(), "upper", nullptr));
}

// Views of the UTF-8 texts of Python values, for the core's cards. Every
// value viewed is held here, and a str keeps its UTF-8 form for its
// lifetime, so the views stay valid for the whole call whatever the caller's
// containers do meanwhile.
class Texts {
 public:
  std::string_view view(py::handle o) {
    keep(py::reinterpret_borrow<py::object>(o));
    if (!PyUnicode_Check(o.ptr())) return view(py::str(o));
    return qv::utf8_view(o);
  }

 private:
  void keep(py::object value) { kept_.push_back(std::move(value)); }
  std::vector<py::object> kept_;
};

// A mana cost for the pip count: text, or no pips when unset.
void read_mana_cost(py::handle cost, pw::CardFacts& card, Texts& texts) {
  if (cost && PyUnicode_Check(cost.ptr())) {
    card.mana_cost = texts.view(cost);
  } else if (qv::is_truthy(cost)) {
    card.mana_cost_is_text = false;
  }
}

bool info_flag(py::handle info, py::handle flag) {
  return is_record(info, "info") && qv::is_truthy(qv::dict_lookup(info, flag));
}

void set(py::handle d, py::handle key, py::handle value) {
  if (PyDict_SetItem(d.ptr(), key.ptr(), value.ptr()) < 0) throw py::error_already_set();
}

template <typename Fn>
auto run_core(Fn fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const pw::BadCard& e) {
    throw py::type_error(e.message);
  } catch (const pw::BadColor& e) {
    throw py::value_error("colour letter " + e.letter + " is not one of WUBRG");
  }
}

// ---------------------------------------------------------------------------
// Module constants, read at each use so that callers may tune them.

pw::DeckRules read_rules() {
  pw::DeckRules rules;
  rules.target_spells = g_module.integer("TARGET_SPELLS");
  rules.lands_total = g_module.integer("LANDS_TOTAL");
  rules.color_combos.clear();
  for (py::handle combo : g_module.get("_COLOR_COMBOS")) rules.color_combos.push_back(qv::text_of(combo));
  rules.curve_target.clear();
  py::object curve = g_module.get("_CURVE_TARGET");
  if (!PyDict_Check(curve.ptr())) qv::raise_wrong_type("_CURVE_TARGET", "a dictionary", curve);
  for (const auto& [bucket, count] : qv::items_snapshot(curve)) {
    rules.curve_target.push_back({qv::py_int_value(bucket), qv::py_int_value(count)});
  }
  rules.curve_total = g_module.integer("_CURVE_TOTAL");
  rules.target_creatures = g_module.integer("_TARGET_CREATURES");
  rules.min_creatures = g_module.integer("_MIN_CREATURES");
  rules.min_pool_for_combo = g_module.integer("_MIN_POOL_FOR_COMBO");
  rules.interaction_min = g_module.integer("_INTERACTION_MIN");
  rules.interaction_iwd_thresh = g_module.number("_INTERACTION_IWD_THRESH");
  rules.interaction_max_cmc = g_module.integer("_INTERACTION_MAX_CMC");
  rules.max_splash_cards = g_module.integer("MAX_SPLASH_CARDS");
  rules.splash_cost_per_card = g_module.number("SPLASH_COST_PER_CARD");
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

// The caller's rows as the core's pool. Holds every row and value it read,
// so that the views of the core stay valid whatever the rows' own methods do.
struct RowSet {
  Texts texts;
  pw::Pool pool;
  std::vector<py::object> objects;
  std::vector<PyObject*> names;  // held by `texts`; nullptr when a row has no name
  std::vector<int> same_as;

  // Reads the rows of `list` as `for row in list` meets them (a row's own
  // methods may shorten the list meanwhile); returns the index of its first row.
  size_t add(py::handle list, unsigned needs) {
    size_t first = pool.size();
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.ptr()); ++i) {
      add_row(py::reinterpret_borrow<py::object>(PyList_GET_ITEM(list.ptr(), i)), needs);
    }
    return first;
  }

  void add_row(py::object row, unsigned needs) {
    if (!PyDict_Check(row.ptr())) qv::raise_wrong_type("a row", "a dictionary", row);
    auto value = [&](bool required, py::handle key) {
      return required ? qv::need(row, key) : qv::dict_lookup(row, key);
    };
    pw::CardFacts card;
    if (needs & kCid) card.cid = qv::py_int_value(qv::need(row, K->cid));
    py::object name = value(needs & kName, K->name);
    if (name) card.name = texts.view(name);
    card.wr = number_or_zero(value(needs & kWr, K->wr));
    card.iwd = number_or_zero(qv::dict_lookup(row, K->iwd));
    if (needs & kColors) {
      py::object colors = qv::need(row, K->colors);
      if (qv::is_truthy(colors)) card.colors = texts.view(colors);
    } else if (needs & kUpperColors) {
      card.colors = texts.view(upper_colors(qv::dict_lookup(row, K->colors)));
    }
    read_mana_cost(value(needs & kManaCost, K->mana_cost), card, texts);
    if (needs & kCmc) card.cmc = whole_or_zero(qv::dict_lookup(row, K->cmc));
    py::object info = qv::dict_lookup(row, K->info);
    card.is_creature = info_flag(info, K->is_creature);
    card.is_land = info_flag(info, K->is_land);
    if (needs & kStars) card.stars = number_or_zero(qv::dict_lookup(row, K->stars));
    if (card.is_land && name && PyUnicode_Check(name.ptr())) card.name_lower = texts.view(qv::str_lower(name));
    pool.push_back(std::move(card));
    names.push_back(name.ptr());
    objects.push_back(std::move(row));
  }

  // Numbers the cards; rows that compare equal (same id and equal contents)
  // share their class. Call once every row is added.
  void find_equal_rows() {
    pw::number_cards(pool);
    same_as.resize(pool.size());
    // The earlier rows of each id, so that a row is compared only with rows of its id.
    std::vector<std::vector<int>> rows_of_cid(pool.size());
    for (size_t i = 0; i < pool.size(); ++i) {
      same_as[i] = static_cast<int>(i);
      std::vector<int>& earlier = rows_of_cid[pool[i].cid_id];
      for (int j : earlier) {
        PyObject *a = objects[j].ptr(), *b = objects[i].ptr();
        int eq = a == b ? 1 : PyObject_RichCompareBool(a, b, Py_EQ);
        if (eq < 0) throw py::error_already_set();
        if (eq) {
          same_as[i] = same_as[j];
          break;
        }
      }
      earlier.push_back(static_cast<int>(i));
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
  pw::Rows rows_from(size_t first) const { return rows(first, pool.size() - first); }
};

// ---------------------------------------------------------------------------
// Per-pair ratings tables

// What a pair's table says of one card, with the stored objects.
struct Looked {
  bool done = false;
  pw::PairRating entry;
  py::object gih_wr;   // null when the row has none
  py::object n_games;  // null when unset
};

// The caller's colour-pair tables (pair letters -> ratings table; Python
// calls them archetype ratings) as the core's rating source. Holds every
// table and row value it reads for the whole call.
class PyPairRatings : public pw::PairRatingSource {
 public:
  // `key_of_card`: cards with one key share their entries (copies of a card).
  PyPairRatings(py::handle ratings, const std::vector<PyObject*>& names, const std::vector<int>& key_of_card)
      : ratings_(ratings), names_(names), same_as_(key_of_card) {
    // Room for every color choice, so that the tables are laid out once.
    by_combo_.reserve(16);
    tables_.reserve(16);
    looked_.reserve(16 * names.size());
  }

  int table_for(const std::string& combo) override {
    for (const auto& [key, id] : by_combo_) {
      if (key == combo) return id;
    }
    int id = -1;
    if (ratings_) id = add_table(qv::dict_lookup(ratings_, qv::to_text(combo)));
    by_combo_.emplace_back(combo, id);
    return id;
  }

  // A ratings table as a source table; -1 when it is unset.
  int add_table(py::object table) {
    if (!qv::is_truthy(table)) return -1;
    if (!PyDict_Check(table.ptr())) qv::raise_wrong_type("archetype_data", "a dictionary or None", table);
    py::object cards = qv::dict_lookup(table, K->cards);
    bool has_cards = is_record(cards, "the cards of a ratings table");
    tables_.push_back({table, has_cards ? cards : py::object(), looked_.size()});
    looked_.resize(looked_.size() + names_.size());
    return static_cast<int>(tables_.size() - 1);
  }

  pw::PairRating entry(int table, const pw::Pool&, const pw::PoolRow& row) override {
    return looked(table, row.card).entry;
  }

  const Looked& looked(int table, int card) {
    int key = same_as_.empty() ? card : same_as_[card];
    Looked& l = looked_[tables_[table].first_looked + key];
    if (l.done) return l;
    l.done = true;
    PyObject* name = names_[card];
    if (!name) {
      PyErr_SetObject(PyExc_KeyError, K->name.ptr());
      throw py::error_already_set();
    }
    const py::object& cards = tables_[table].cards;
    py::object found = cards ? qv::dict_lookup(cards, name) : py::object();
    if (!is_record(found, "a ratings row")) return l;
    auto [gih_wr, n] = row_fields_.read(found);
    if (gih_wr) l.gih_wr = gih_wr;
    if (n && qv::is_truthy(n)) l.n_games = n;
    l.entry.has_wr = gih_wr && !gih_wr.is_none();
    if (l.entry.has_wr) l.entry.wr = number_or_zero(gih_wr);
    l.entry.n_games = number_or_zero(l.n_games);
    return l;
  }

  // The win-rate object a re-rated row plays with.
  PyObject* wr_object(int table, int card, PyObject* own_wr) {
    const Looked& l = looked(table, card);
    return pw::trusted(l.entry) ? l.gih_wr.ptr() : own_wr;
  }

 private:
  struct Table {
    py::object table;         // held: the caller may drop it from the map meanwhile
    py::object cards;         // null: no "cards" entry
    size_t first_looked = 0;  // the table's entries in looked_, one per card key
  };
  py::handle ratings_;
  const std::vector<PyObject*>& names_;
  const std::vector<int>& same_as_;
  std::vector<std::pair<std::string, int>> by_combo_;
  std::vector<Table> tables_;
  std::vector<Looked> looked_;
  FieldReader<2> row_fields_{{K->gih_wr, K->n_games}};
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
py::object rerated_copy(py::handle row, const Looked& l) {
  py::object own_wr = qv::need(row, K->wr);
  py::object copy = qv::steal_or_throw(PyDict_Copy(row.ptr()));
  bool trusted = pw::trusted(l.entry);
  if (trusted) set(copy, K->wr, l.gih_wr);
  set(copy, K->wr_archetype, trusted ? l.gih_wr : py::none());
  set(copy, K->wr_aggregate, own_wr);
  set(copy, K->n_games_archetype, l.n_games ? l.n_games.ptr() : zero());
  return copy;
}

// The caller's row of a core row, or its re-rated copy (one copy per row and
// table, so a row listed twice is the same object twice).
class RowObjects {
 public:
  RowObjects(const RowSet& set, PyPairRatings& source) : set_(set), source_(source) {}

  py::object operator()(const pw::PoolRow& row) {
    const py::object& own = set_.objects[row.card];
    if (row.table < 0) return own;
    for (const auto& [table, card, copy] : copies_) {
      if (table == row.table && card == row.card) return copy;
    }
    py::object copy = rerated_copy(own, source_.looked(row.table, row.card));
    copies_.push_back({row.table, row.card, copy});
    return copy;
  }

  // Re-rating reads the caller's rows and tables, which can run Python code.
  py::list list(const pw::Rows& rows) {
    std::vector<py::object> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back((*this)(row));
    return qv::list_of(std::move(out));
  }

 private:
  struct Copy {
    int table, card;
    py::object copy;
  };
  const RowSet& set_;
  PyPairRatings& source_;
  std::vector<Copy> copies_;
};

py::dict curve_dict(const std::array<long long, 6>& curve) {
  py::dict out;
  for (int b = 1; b <= 6; ++b) set(out, py::int_(b), py::int_(curve[b - 1]));
  return out;
}

// ---------------------------------------------------------------------------
// Picks resolved through the card index

// One resolved pick: the values a PoolCard holds, as stored, and its record's
// creature flag as stored.
struct ResolvedPick {
  py::object cid, name, info, wr, iwd, stars, rarity, colors, cmc, mana_cost, is_creature;
};

// A rating row's win rate that rates the card: set, and not a float that is
// NaN or infinite (such a rate is no rating, as if the card were unrated).
bool rates(py::handle gih_wr) {
  if (gih_wr && PyFloat_Check(gih_wr.ptr()) && !std::isfinite(PyFloat_AS_DOUBLE(gih_wr.ptr()))) return false;
  return qv::is_truthy(gih_wr);
}

std::vector<ResolvedPick> resolve_picks(py::handle picks, py::handle ratings_cards) {
  py::object lookup_local = g_module.get("lookup_local");
  std::vector<ResolvedPick> out;
  FieldReader<6> record_fields{{K->name, K->is_land, K->cmc, K->mana_cost, K->colors, K->is_creature}};
  FieldReader<4> rating_fields{{K->gih_wr, K->iwd, K->stars, K->rarity}};
  auto held = [](PyObject* v) { return py::reinterpret_borrow<py::object>(v); };
  auto set_or_zero = [&](const py::object& v) { return qv::is_truthy(v) ? v : held(zero()); };
  auto or_none = [&](const py::object& v) { return v ? v : py::none(); };
  out.reserve(PyList_GET_SIZE(picks.ptr()));
  // `for cid in picks`: the card index and a pick's __index__ may change the list meanwhile.
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(picks.ptr()); ++i) {
    py::object pick = held(PyList_GET_ITEM(picks.ptr(), i));
    py::object cid = qv::py_int(pick);
    py::object record = qv::call_one(lookup_local, cid);
    if (!is_record(record, "a card record")) continue;
    auto [name, is_land, cmc, cost, colors, is_creature] = record_fields.read(record);
    if (!qv::is_truthy(name) || qv::is_truthy(is_land)) continue;
    py::object rating = qv::dict_lookup(ratings_cards, name);
    std::array<py::object, 4> row;
    if (is_record(rating, "a ratings row")) row = rating_fields.read(rating);
    auto& [gih_wr, iwd, stars, rarity] = row;
    out.push_back(ResolvedPick{cid, name, record, rates(gih_wr) ? gih_wr : held(zero()), set_or_zero(iwd),
                               or_none(stars), or_none(rarity), upper_colors(colors),
                               cmc ? cmc : held(zero()), cost ? cost : py::str(""),
                               is_creature ? is_creature : held(Py_False)});
  }
  return out;
}

// The "cards" map of a ratings table, or an empty map.
py::object ratings_cards_of(py::handle ratings) {
  py::object cards = qv::is_truthy(ratings) ? qv::dict_lookup(ratings, K->cards) : py::object();
  if (!qv::is_truthy(cards)) return py::dict();
  want_dict(cards, "ratings_cards");
  return cards;
}

// Dictionaries with one fixed key order. A copy of a dictionary that already
// holds the keys is made without the resizes that inserting them one by one
// takes; a field whose value is the shape's usual one (the same object) is
// left as copied.
class DictShape {
 public:
  struct Field {
    py::handle key;
    py::handle usual = Py_None;
  };

  explicit DictShape(std::initializer_list<Field> fields)
      : fields_(fields), shape_(qv::steal_or_throw(PyDict_New()).release()) {
    for (const Field& f : fields_) set(shape_, f.key, f.usual);
  }
  // The values in key order.
  py::dict make(std::initializer_list<py::handle> values) const {
    py::dict d = qv::steal_or_throw<py::dict>(PyDict_Copy(shape_.ptr()));
    size_t i = 0;
    for (py::handle value : values) {
      const Field& f = fields_[i++];
      if (value.ptr() != f.usual.ptr()) set(d, f.key, value);
    }
    return d;
  }

 private:
  std::vector<Field> fields_;
  py::handle shape_;  // owned and never released, as the interned keys it holds are
};

py::dict pool_card_dict(const ResolvedPick& p) {
  static const DictShape shape{{K->cid},   {K->name},   {K->info},   {K->wr},  {K->iwd},
                               {K->stars}, {K->rarity}, {K->colors}, {K->cmc}, {K->mana_cost}};
  return shape.make({p.cid, p.name, p.info, p.wr, p.iwd, p.stars, p.rarity, p.colors, p.cmc, p.mana_cost});
}

pw::CardFacts facts_of(const ResolvedPick& p, Texts& texts) {
  pw::CardFacts card;
  card.cid = whole_or_zero(p.cid);  // already a whole number
  card.name = texts.view(p.name);
  card.colors = texts.view(p.colors);
  read_mana_cost(p.mana_cost, card, texts);
  card.cmc = whole_or_zero(p.cmc);
  card.wr = number_or_zero(p.wr);
  card.iwd = number_or_zero(p.iwd);
  card.stars = number_or_zero(p.stars);
  card.is_creature = qv::is_truthy(p.is_creature);
  return card;
}

// ---------------------------------------------------------------------------
// Deck rows

struct DeckRowValues {
  py::handle cid, name, wr, stars, rarity, colors, mana_cost, cmc;  // held by the caller
  bool is_creature, is_land;
};

py::dict deck_row_dict(const DeckRowValues& v, long long count) {
  static const DictShape shape{{K->cid},         {K->name},        {K->count, one()}, {K->wr},
                               {K->stars},       {K->rarity},      {K->colors},       {K->mana_cost},
                               {K->cmc},         {K->is_creature, Py_False},          {K->is_land, Py_False}};
  py::int_ n(count);
  return shape.make({v.cid, v.name, n, v.wr, v.stars, v.rarity, v.colors, v.mana_cost, v.cmc,
                     v.is_creature ? Py_True : Py_False, v.is_land ? Py_True : Py_False});
}

// {basic land name: count} of the shares, named through the module's
// _COLOR_TO_BASIC map.
py::dict land_counts(const std::vector<pw::LandShare>& shares) {
  py::object basics = g_module.get("_COLOR_TO_BASIC");
  py::dict lands;
  for (const pw::LandShare& share : shares) lands[basics[qv::to_text(share.color)]] = py::int_(share.count);
  return lands;
}

// ---------------------------------------------------------------------------
// suggest_deck

py::object suggest_deck(py::object picks, py::object ratings, py::object pair_tables) {
  want_list(picks, "picks");
  want_dict_or_none(ratings, "ratings");
  want_dict_or_none(pair_tables, "archetype_ratings");
  py::object ratings_cards = ratings_cards_of(ratings);
  pw::DeckRules rules = read_rules();

  std::vector<ResolvedPick> resolved = resolve_picks(picks, ratings_cards);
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

  bool aware = qv::is_truthy(pair_tables);
  PyPairRatings source(aware ? pair_tables : py::handle(), names, same_as);
  std::optional<pw::DeckSuggestion> deck = run_core([&] { return pw::suggest_deck(pool, source, rules); });
  if (!deck) return py::none();

  auto wr_of = [&](const pw::PoolRow& row) {
    PyObject* own = resolved[row.card].wr.ptr();
    return py::handle(row.table < 0 ? own : source.wr_object(row.table, row.card, own));
  };
  auto rows_list = [&](const std::vector<pw::DeckRow>& rows) {
    py::list out(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const ResolvedPick& p = resolved[rows[i].kept.card];
      DeckRowValues v{p.cid,    p.name,   wr_of(rows[i].kept), p.stars,
                      p.rarity, p.colors, p.mana_cost,         p.cmc,
                      pool[rows[i].kept.card].is_creature, /*is_land=*/false};  // lands never resolve
      PyList_SET_ITEM(out.ptr(), i, deck_row_dict(v, rows[i].count).release().ptr());
    }
    return out;
  };

  py::list main = rows_list(deck->main);
  py::list side = rows_list(deck->side);
  py::dict lands = land_counts(deck->lands);
  // Counted from the map itself: basic names that the map gives twice are one entry.
  long long lands_count = 0;
  for (const auto& [land, count] : qv::items_snapshot(lands)) lands_count += PyLong_AsLongLong(count.ptr());
  py::object splash = py::none();
  if (deck->has_splash) {
    py::list cards(deck->splash_cards.size());
    for (size_t i = 0; i < deck->splash_cards.size(); ++i) {
      const pw::PoolRow& row = deck->splash_cards[i];
      py::dict card;
      set(card, K->name, resolved[row.card].name);
      set(card, K->wr, wr_of(row));
      PyList_SET_ITEM(cards.ptr(), i, card.release().ptr());
    }
    py::dict record;
    set(record, K->color, qv::to_text(deck->splash_color));
    set(record, K->cards, cards);
    splash = record;
  }

  static const DictShape shape{{K->colors},     {K->main},           {K->lands},
                               {K->side},       {K->main_count},     {K->lands_count},
                               {K->side_count}, {K->score},          {K->curve},
                               {K->creature_count}, {K->interaction_count}, {K->notes},
                               {K->archetype_aware}, {K->splash}};
  return shape.make({qv::to_text(deck->colors), main, lands, side, py::int_(deck->main_count),
                     py::int_(lands_count), py::int_(deck->side_count), py::float_(deck->score),
                     curve_dict(deck->curve), py::int_(deck->creature_count),
                     py::int_(deck->interaction_count), qv::text_list(deck->notes),
                     aware ? Py_True : Py_False, splash});
}

// ---------------------------------------------------------------------------
// format_deck_text

// "<count> <name>" lines of deck rows with their lower-case names.
std::vector<pw::TextLine> text_lines(py::handle rows) {
  std::vector<pw::TextLine> lines;
  // Python's own iteration: it holds the list and the current row.
  for (py::handle row : rows) {
    py::object name = row[K->name];
    py::object count = row[K->count];
    py::object lower = name.attr("lower")();
    lines.push_back({qv::text_of(lower), formatted(count) + " " + formatted(name)});
  }
  return lines;
}

py::str format_deck_text(py::object suggestion) {
  want_dict(suggestion, "suggestion");
  if (PyDict_GET_SIZE(suggestion.ptr()) == 0) return py::str("");
  std::vector<pw::TextLine> main = text_lines(qv::need(suggestion, K->main));
  std::vector<std::string> land_lines;
  py::object lands = qv::need(suggestion, K->lands);
  for (py::handle item : lands.attr("items")()) {
    py::tuple pair = py::reinterpret_borrow<py::tuple>(item);
    land_lines.push_back(formatted(pair[1]) + " " + formatted(pair[0]));
  }
  py::object side = qv::dict_lookup(suggestion, K->side);
  std::vector<pw::TextLine> side_lines;
  if (qv::is_truthy(side)) side_lines = text_lines(side);
  return qv::to_text(pw::deck_text(std::move(main), land_lines, std::move(side_lines)));
}

// ---------------------------------------------------------------------------
// The steps, one function each

py::list resolve_picks_fn(py::object picks, py::object ratings_cards) {
  want_list(picks, "picks");
  want_dict(ratings_cards, "ratings_cards");
  std::vector<ResolvedPick> resolved = resolve_picks(picks, ratings_cards);
  py::list out(resolved.size());
  for (size_t i = 0; i < resolved.size(); ++i) PyList_SET_ITEM(out.ptr(), i, pool_card_dict(resolved[i]).release().ptr());
  return out;
}

py::list aggregate_by_name_fn(py::object picks) {
  want_list(picks, "picks");
  RowSet given;
  given.add(picks, kName | kCmc | kStars);
  pw::number_cards(given.pool);
  std::vector<pw::DeckRow> rows = pw::aggregate_by_name(given.pool, given.rows_from(0));
  py::list out(rows.size());
  auto or_none = [](py::object v) { return v ? v : py::none(); };
  for (size_t i = 0; i < rows.size(); ++i) {
    const py::object& pick = given.objects[rows[i].kept.card];
    const pw::CardFacts& card = given.pool[rows[i].kept.card];
    // Read in this order, each held before the next lookup.
    py::object cid = qv::need(pick, K->cid), name = qv::need(pick, K->name), wr = qv::need(pick, K->wr),
               stars = or_none(qv::dict_lookup(pick, K->stars)),
               rarity = or_none(qv::dict_lookup(pick, K->rarity)), colors = qv::need(pick, K->colors),
               mana_cost = qv::need(pick, K->mana_cost), cmc = qv::need(pick, K->cmc);
    DeckRowValues v{cid, name, wr, stars, rarity, colors, mana_cost, cmc, card.is_creature, card.is_land};
    PyList_SET_ITEM(out.ptr(), i, deck_row_dict(v, rows[i].count).release().ptr());
  }
  return out;
}

bool is_interaction_fn(py::object card) {
  want_dict(card, "card");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add_row(card, kCmc);
  return pw::is_interaction(given.pool[0], rules);
}

py::tuple enforce_interaction_floor_fn(py::object picks, py::object all_cards) {
  want_list(picks, "picks");
  want_list(all_cards, "all_cards");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add(picks, kCid | kName | kWr | kCmc);
  size_t first_card = given.add(all_cards, kCid | kCmc);
  given.find_equal_rows();
  pw::InteractionFloor floor =
      pw::enforce_interaction_floor(given.pool, given.rows(0, first_card), given.rows_from(first_card), rules);
  PyPairRatings none(py::handle(), given.names, given.same_as);
  py::object new_picks = floor.unchanged ? picks : RowObjects(given, none).list(floor.picks);
  return py::make_tuple(new_picks, qv::text_list(floor.notes));
}

py::object rescored_for_archetype_fn(py::object cards, py::object pair_table) {
  want_list(cards, "cards");
  want_dict_or_none(pair_table, "archetype_data");
  if (!qv::is_truthy(pair_table)) return cards;
  RowSet given;
  given.add(cards, kName | kWr);
  PyPairRatings source(py::handle(), given.names, given.same_as);
  int table = source.add_table(pair_table);
  std::vector<py::object> out;
  out.reserve(given.pool.size());
  for (size_t i = 0; i < given.pool.size(); ++i)
    out.push_back(rerated_copy(given.objects[i], source.looked(table, static_cast<int>(i))));
  return qv::list_of(std::move(out));
}

py::dict build_record(const pw::Build& build, RowObjects& objects) {
  py::dict out;
  set(out, K->picks, objects.list(build.picks));
  set(out, K->curve, curve_dict(build.curve));
  set(out, K->creature_count, py::int_(build.creature_count));
  set(out, K->notes, qv::text_list(build.notes));
  return out;
}

py::dict build_main_smart_fn(py::object playable) {
  want_list(playable, "playable");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add(playable, kCid | kName | kWr | kCmc);
  given.find_equal_rows();
  pw::Build build = pw::build_main_smart(given.pool, given.rows_from(0), rules);
  PyPairRatings none(py::handle(), given.names, given.same_as);
  RowObjects objects(given, none);
  return build_record(build, objects);
}

py::dict scale_curve_fn(py::object target, py::object total) {
  want_dict(target, "target");
  want_int(total, "total");
  long long curve_total = g_module.integer("_CURVE_TOTAL");
  if (curve_total == 0) raise_zero_division();
  std::vector<long long> weights;
  std::vector<py::object> keys;
  // int() of a weight may run code that changes the map: read a snapshot of it.
  for (const auto& [key, weight] : qv::items_snapshot(target)) {
    keys.push_back(key);
    weights.push_back(qv::py_int_value(weight));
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
  py::object picks = qv::need(build, K->picks);
  if (!qv::is_truthy(picks)) return py::int_(-1);
  pw::ScoredBuild scored;
  for (py::handle pick : picks) scored.wrs.push_back(number_or_zero(pick[K->wr]));
  py::object curve = qv::need(build, K->curve);
  for (const pw::CurveSlot& slot : rules.curve_target) {
    scored.curve_counts.push_back(number_or_zero(curve.attr("get")(py::int_(slot.bucket), 0)));
  }
  scored.creature_count = qv::py_int_value(qv::need(build, K->creature_count));
  return py::float_(pw::score_build(scored, qv::py_int_value(pool_size), rules));
}

py::object pick_best_combo_fn(py::object cards, py::object pair_tables) {
  want_list(cards, "cards");
  want_dict(pair_tables, "archetype_ratings");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add(cards, kCid | kName | kWr | kColors | kCmc);
  given.find_equal_rows();
  PyPairRatings source(pair_tables, given.names, given.same_as);
  std::optional<pw::ComboChoice> best =
      run_core([&] { return pw::pick_best_combo(given.pool, given.rows_from(0), source, rules); });
  if (!best) return py::none();
  RowObjects objects(given, source);
  py::dict build = build_record(best->build, objects);
  py::dict out;
  set(out, K->score, py::float_(best->score));
  set(out, K->combo, qv::to_text(best->combo));
  for (const auto& [key, value] : qv::items_snapshot(build)) set(out, key, value);
  return out;
}

py::object try_splash_fn(py::object combo, py::object main_picks, py::object all_cards,
                         py::object pair_tables) {
  want_str(combo, "combo");
  want_list(main_picks, "main_picks");
  want_list(all_cards, "all_cards");
  want_dict(pair_tables, "archetype_ratings");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add(main_picks, kCid | kWr);
  size_t first_card = given.add(all_cards, kCid | kUpperColors);
  given.find_equal_rows();
  PyPairRatings source(pair_tables, given.names, given.same_as);
  std::optional<pw::Splash> splash = run_core([&] {
    return pw::try_splash(given.pool, qv::text_of(combo), given.rows(0, first_card), given.rows_from(first_card),
                          source, rules);
  });
  if (!splash) return py::none();
  RowObjects objects(given, source);
  py::dict out;
  set(out, K->combo, qv::to_text(splash->combo));
  set(out, K->main_picks, objects.list(splash->main_picks));
  set(out, K->splash_color, qv::to_text(splash->splash_color));
  set(out, K->splash_cards, objects.list(splash->splash_cards));
  set(out, K->net_gain, py::float_(splash->net_gain));
  return out;
}

py::dict build_mana_base_fn(py::object combo, py::object main_picks, py::object splash_colors) {
  want_str(combo, "combo");
  want_list(main_picks, "main_picks");
  want_str(splash_colors, "splash_colors");
  pw::DeckRules rules = read_rules();
  RowSet given;
  given.add(main_picks, kManaCost);
  std::vector<pw::LandShare> lands = run_core([&] {
    return pw::build_mana_base(qv::text_of(combo), given.pool, given.rows_from(0), qv::text_of(splash_colors),
                               rules);
  });
  return land_counts(lands);
}

py::str canonicalize_combo_fn(py::object combo) {
  want_str(combo, "combo");
  return qv::to_text(run_core([&] { return pw::canonicalize_combo(qv::text_of(combo)); }));
}

// The module's constants, from the core's default rules.
void add_constants(py::module_& m) {
  const pw::DeckRules rules;
  m.attr("TARGET_SPELLS") = rules.target_spells;
  m.attr("LANDS_TOTAL") = rules.lands_total;
  m.attr("_COLOR_COMBOS") = qv::text_list(rules.color_combos);
  py::dict basics;
  for (const pw::BasicLand& land : pw::kBasicLands) basics[qv::to_text(land.color)] = qv::to_text(land.name);
  m.attr("_COLOR_TO_BASIC") = basics;
  py::dict curve;
  for (const pw::CurveSlot& slot : rules.curve_target) curve[py::int_(slot.bucket)] = py::int_(slot.count);
  m.attr("_CURVE_TARGET") = curve;
  m.attr("_CURVE_TOTAL") = rules.curve_total;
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
  g_module.bind(m);
  K = new Keys();
  // Without the card index the module cannot resolve a pick: fail the load.
  m.attr("lookup_local") = qv::import_sibling(m, "quillbook").attr("lookup_local");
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
