// The extension module service.swapwise: sideboard advice between games.
// This file only converts: the advice itself runs in the core
// (advise_sideboard), which asks PyAdviceSource for rows, ratings, rules text
// and the opponent profile. The card index's lookups are module attributes
// taken when a call first needs them; the rules-text store and the tunable
// constants are read at each use. The answer is built around the caller's own
// row objects.
#include <pybind11/pybind11.h>

#include <array>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/python/argument_types.h"
#include "common/python/calls.h"
#include "common/ascii_case.h"
#include "common/python/card_index.h"
#include "common/colors.h"
#include "common/python/dict_access.h"
#include "common/python/module_constants.h"
#include "common/half_even_rounding.h"
#include "common/python/values.h"
#include "common/python/text.h"
#include "common/python/sibling_import.h"
#include "swapwise/advice_notes.h"
#include "swapwise/card_meta_py.h"
#include "swapwise/card_roles.h"
#include "swapwise/census_py.h"
#include "swapwise/census_view.h"
#include "swapwise/early_advice.h"
#include "swapwise/expected_threats.h"
#include "swapwise/game_plan.h"
#include "swapwise/matchup_score.h"
#include "swapwise/opponent_census.h"
#include "swapwise/sideboard_advice.h"
#include "swapwise/swap_plan.h"

namespace py = pybind11;
namespace sw = qv::swapwise;

namespace {

// Bound to the module object first thing in PYBIND11_MODULE. number() and get() then look the
// named attribute up on each call, so Python code that reassigns a tunable changes later calls.
qv::ModuleAttrs g_attrs;  // this module's constants and sibling names, read at each use

// The dictionary keys the advisor reads, interned once. A color-pair rating
// table names its pair's deck style under "archetype": here its table label.
struct Keys {
  py::str table_label = qv::interned("archetype"), bombs = qv::interned("bombs"), cards = qv::interned("cards"),
          cat_id = qv::interned("cat_id"), cmc = qv::interned("cmc"), colors = qv::interned("colors"),
          cost = qv::interned("cost"), count = qv::interned("count"), gih_wr = qv::interned("gih_wr"),
          is_creature = qv::interned("is_creature"), is_land = qv::interned("is_land"), name = qv::interned("name"),
          rarity = qv::interned("rarity");
};
const Keys& keys() {
  // Allocated once and never deleted, so no py::str destructor runs during static teardown. The
  // first call to keys() must hold the GIL, since it builds Python strings.
  static const auto* k = new Keys();  // lives for the process, as the interned texts do
  return *k;
}

using qv::empty_text;

// str.lower() and str.upper() of a text, as UTF-8.
std::string lower_text(py::handle text) { return qv::utf8(qv::str_lower(text)); }

std::string upper_text(py::handle text) { return qv::utf8(qv::upper_of(text)); }

// Uses Python's own > through rich comparison, so ints, floats and other comparable objects
// compare as they would in Python.
bool greater(py::handle a, py::handle b) { return qv::py_compare(a, b, Py_GT); }

bool less(py::handle a, py::handle b) { return greater(b, a); }

// A deck row's count: 0 when missing or false. The deck state may carry a
// count as text ("4"), which is read as int() would read it.
py::object deck_count(py::handle row) {
  py::object count = qv::get_or_none(row, keys().count);
  // Missing, None, 0, "" and False all give int 0. A text such as "4" becomes an int as int()
  // would parse it, and any other truthy value, for example a float, is returned unchanged.
  if (!qv::is_truthy(count)) return py::int_(0);
  if (PyUnicode_Check(count.ptr())) return qv::py_int(count);
  return count;
}

// Compares with Python's > against 0, so zero and negative counts have no copies.
bool has_copies(py::handle count) { return greater(count, py::int_(0)); }

// The type checks of the module's arguments: subclasses pass, as isinstance() lets them.
// The error's text is put together only for a wrong argument.
void require_list(py::handle v, const char* function, const char* param) {
  qv::require_argument(v, qv::is_list(v, qv::Subclasses::accepted), function, param, "list");
}

void require_dict_or_none(py::handle v, const char* function, const char* param) {
  qv::require_argument(v, v.is_none() || qv::is_dict(v, qv::Subclasses::accepted), function, param, "dict or None");
}

// A resolved card with the name object it was given, so that tables keyed
// by name are asked with the very object the card index returned.
struct Resolved : sw::ResolvedCard {
  py::object name_obj;
};

// What one call learns about cards: resolved rows (by row object) and rules
// text (by name). Rows are resolved once per call; the card index is asked
// again on the next call. The lookups are taken from the module once per call.
class CardLookups {
 public:
  // With the default empty dict as rules-text store, every meta_for answer is nullptr; calls that
  // read rules text pass the real store.
  explicit CardLookups(py::object meta = py::dict()) : meta_(std::move(meta)) {}

  const Resolved& resolve(py::handle row) {
    // Rows are memoised by object address. held_ keeps each row referenced for the lookups'
    // lifetime, so the address cannot be reused by a different object while the map still holds
    // it.
    auto it = resolved_.find(row.ptr());
    if (it != resolved_.end()) return *it->second;
    held_.push_back(py::reinterpret_borrow<py::object>(row));
    // A deque keeps earlier Resolved entries in place on push_back, which the map and every
    // returned reference rely on.
    cards_.push_back(resolve_now(row));
    resolved_.emplace(row.ptr(), &cards_.back());
    return cards_.back();
  }

  // The card's rules text, or nullptr when the store holds none for the name.
  const sw::CardMeta* meta_for(const std::string& name, py::handle name_obj) {
    // The cache is keyed by the UTF-8 name and records misses as a null entry, so the store is
    // asked at most once per name.
    auto it = metas_.find(name);
    if (it != metas_.end()) return it->second ? &it->second->meta : nullptr;
    // The store is looked up with the lowercased name, so names that differ only in case get
    // separate cache entries but hit the same store entry.
    py::object entry = qv::get_or_none(meta_, py::str(lower_text(name_obj)));
    std::unique_ptr<sw::HeldCardMeta> meta;
    if (qv::is_truthy(entry)) meta = sw::read_card_meta(entry);
    // emplace inserts here, since the find above missed. The reference stays valid because
    // unordered_map never moves its elements.
    const auto& slot = metas_.emplace(name, std::move(meta)).first->second;
    return slot ? &slot->meta : nullptr;
  }

  const sw::CardMeta* meta_for(const Resolved& card) { return meta_for(card.name, card.name_obj); }

 private:
  Resolved resolve_now(py::handle row) {
    // The record comes from the card index. Name and colors are read by helpers given both the
    // record and the row, and colors are stored uppercased.
    py::object record = index_.record_for(row);
    Resolved card;
    card.name_obj = qv::card_name(record, row);
    card.name = qv::utf8(card.name_obj);
    py::object cmc = qv::get_or_none(record, keys().cmc);
    // A missing, None or 0 cmc all give 0.
    card.cmc = qv::is_truthy(cmc) ? qv::py_int_value(cmc) : 0;
    card.is_creature = qv::is_truthy(qv::get_or_none(record, keys().is_creature));
    card.is_land = qv::is_truthy(qv::get_or_none(record, keys().is_land));
    card.colors = upper_text(qv::card_colors(record, row));
    return card;
  }

  py::object meta_;
  qv::CardIndex index_{g_attrs, qv::LookupBinding::kFirstUse};
  std::vector<py::object> held_;  // keeps memoised rows alive for the call
  std::deque<Resolved> cards_;    // stable addresses: the core keeps pointers into it
  std::unordered_map<PyObject*, const Resolved*> resolved_;
  std::unordered_map<std::string, std::unique_ptr<sw::HeldCardMeta>> metas_;
};

// A profile field's key, interned once.
const py::str& census_key(sw::CensusField f) {
  // Indexed by the enum's value, so this array's order must match CensusField exactly. A new field
  // needs an entry here and a larger values_ array in PyCensus.
  static const auto* keys = new std::array<py::str, 8>{  // in the order of CensusField
      qv::interned("cards_observed"), qv::interned("creatures"), qv::interned("fliers"),
      qv::interned("artifacts"),      qv::interned("equipment"), qv::interned("enchantments"),
      qv::interned("avg_cmc"),        qv::interned("creature_ratio")};
  return (*keys)[static_cast<size_t>(f)];
}

// An opponent profile dictionary read one field at a time, as the rules need
// them: a missing field raises KeyError where it is read.
class PyCensus : public sw::CensusView {
 public:
  explicit PyCensus(py::object census) : census_(std::move(census)) {}

  // Both go through value(), which reads each field at most once per view and raises where a
  // required field is missing.
  double number(sw::CensusField f) const override { return qv::py_float_value(value(f)); }
  std::string text(sw::CensusField f) const override { return qv::text_of(value(f)); }
  // find() bypasses the cache and treats a field stored as None like a missing one. A stored 0 is
  // returned as 0.
  std::optional<double> find(sw::CensusField f) const override {
    py::object v = qv::get_or_none(census_, census_key(f));
    if (v.is_none()) return std::nullopt;
    return qv::py_float_value(v);
  }
  std::optional<std::string> first_bomb() const override {
    // The bombs key is required. An empty or falsy list gives no bomb; otherwise the result is the
    // first entry's text.
    py::object bombs = qv::need(census_, keys().bombs);
    if (!qv::is_truthy(bombs)) return std::nullopt;
    return qv::text_of(bombs[py::int_(0)]);
  }

 private:
  const py::object& value(sw::CensusField f) const {
    // mutable because the CensusView interface is const; each slot is filled on its first read and
    // then reused.
    auto& slot = values_[static_cast<size_t>(f)];
    if (!slot) slot = qv::need(census_, census_key(f));
    return *slot;
  }

  py::object census_;
  mutable std::optional<py::object> values_[8];
};

// Only _resolve returns this, with the name object exactly as the card index produced it.
py::dict resolved_dict(const Resolved& c) {
  py::dict d;
  d["name"] = c.name_obj;
  d["cmc"] = py::int_(c.cmc);
  d["is_creature"] = py::bool_(c.is_creature);
  d["is_land"] = py::bool_(c.is_land);
  d["colors"] = py::str(c.colors);
  return d;
}

py::set role_set(sw::RoleSet roles) {
  py::set s;
  // Each role word becomes a Python str; the set keeps no order.
  for (std::string_view w : sw::role_words(roles)) s.add(py::str(w.data(), w.size()));
  return s;
}

// The gih_wr of a card's row in a ratings map (`(cards.get(name) or {}).get("gih_wr")`).
py::object rating_of(py::handle ratings_cards, py::handle name) {
  // A missing or falsy row gives None without being asked for gih_wr.
  py::object rating = qv::get_or_none(ratings_cards, name);
  return qv::is_truthy(rating) ? qv::get_or_none(rating, keys().gih_wr) : py::object(py::none());
}

// ---- opponent profile -------------------------------------------------------

// The card's rating in a ratings table, when it has a true one.
std::optional<double> true_rating(py::handle ratings_cards, py::handle name) {
  py::object gih = rating_of(ratings_cards, name);
  // A gih_wr of 0, None or missing all mean unrated.
  if (!qv::is_truthy(gih)) return std::nullopt;
  return qv::py_float_value(gih);
}

py::dict census_opponent(CardLookups& cards, py::handle opp_cards, py::handle ratings_cards) {
  std::vector<sw::ObservedCast> casts;
  std::optional<double> bomb_gih_wr;
  // Every cast is resolved and kept, but only cards that counts_in_census accepts get rules text
  // and a rating.
  for (py::handle row : opp_cards) {
    const Resolved& card = cards.resolve(row);
    sw::ObservedCast cast{&card, nullptr, std::nullopt};
    if (sw::counts_in_census(card)) {
      cast.meta = cards.meta_for(card);
      cast.gih_wr = true_rating(ratings_cards, card.name_obj);
      // BOMB_GIH_WR is read once per call, and only when some counted card has a true rating. With
      // none, 0 is passed in its place.
      if (cast.gih_wr && !bomb_gih_wr) bomb_gih_wr = g_attrs.number("BOMB_GIH_WR");
    }
    casts.push_back(std::move(cast));
  }
  return sw::census_dict(sw::census_opponent(casts, bomb_gih_wr.value_or(0)));
}

// The four thresholds are read from the module anew on each call.
sw::SpeedThresholds speed_thresholds() {
  sw::SpeedThresholds t;
  t.aggro_avg_cmc = g_attrs.number("AGGRO_AVG_CMC");
  t.aggro_creature_ratio = g_attrs.number("AGGRO_CREATURE_RATIO");
  t.control_avg_cmc = g_attrs.number("CONTROL_AVG_CMC");
  t.control_creature_ratio = g_attrs.number("CONTROL_CREATURE_RATIO");
  return t;
}

std::string speed_of(py::object census) {
  // The function itself is passed, not its result, so the thresholds are read only if speed_label
  // calls it.
  return std::string(sw::speed_label(PyCensus(std::move(census)), speed_thresholds));
}

// ---- score, plan, pairs -----------------------------------------------------

sw::MatchupScore score_card(CardLookups& cards, py::handle row, const std::string& speed,
                            const sw::CensusView& census, py::handle ratings_cards, py::handle base_wr,
                            const std::string& stance) {
  const Resolved& card = cards.resolve(row);
  sw::RoleSet roles = sw::roles_for(cards.meta_for(card));
  // An explicit base_wr wins. Otherwise the base is the set rating, or kUnratedBase when the card
  // has no true rating there.
  double base = base_wr.is_none() ? true_rating(ratings_cards, card.name_obj).value_or(sw::kUnratedBase)
                                  : qv::py_float_value(base_wr);
  return sw::matchup_score({&card, roles, base, speed, stance}, census);
}

std::vector<sw::PlanSpell> plan_spells(CardLookups& cards, py::handle deck_main) {
  std::vector<sw::PlanSpell> spells;
  for (py::handle row : deck_main) {
    // The count is converted to an int first, so a text count "2" counts 2. The lambda resolves
    // the row only when count_plan_row finds copies.
    sw::count_plan_row(spells, qv::py_int_value(deck_count(row)),
                       [&]() -> const sw::ResolvedCard& { return cards.resolve(row); });
  }
  return spells;
}

py::dict plan_dict(const sw::GamePlan& plan) {
  py::dict d;
  d["role"] = py::str(plan.stance.data(), plan.stance.size());  // the pages read the stance as "role"
  d["line"] = py::str(plan.line.data(), plan.line.size());
  d["play_draw"] = py::str(plan.play_draw.data(), plan.play_draw.size());
  return d;
}

py::tuple infer_pairs(CardLookups& cards, py::handle deck_main, py::handle opp_played_cards) {
  // _WUBRG fixes the letter order that both tallies and canonical_pair use.
  const std::string order = qv::utf8(g_attrs.get("_WUBRG"));
  qv::ColorTally mine;
  for (py::handle row : deck_main) {
    py::object count = deck_count(row);
    if (!has_copies(count)) continue;
    const sw::ResolvedCard& card = cards.resolve(row);
    if (card.is_land) continue;
    // The deck's colors are weighted by copies, with zero-copy rows and lands skipped. Each
    // opponent cast below counts once, with lands and unnamed cards skipped.
    mine.add_colors(card.colors, order, static_cast<double>(qv::py_int_value(count)));
  }
  qv::ColorTally theirs;
  for (py::handle row : opp_played_cards) {
    const sw::ResolvedCard& card = cards.resolve(row);
    if (card.is_land || sw::is_unnamed(card.name)) continue;
    theirs.add_colors(card.colors, order, 1);
  }
  return py::make_tuple(qv::canonical_pair(mine, order), qv::canonical_pair(theirs, order));
}

py::list expect_list(CardLookups& cards, py::handle opp_arch_ratings, py::handle opp_played_cards,
                     long long limit) {
  py::list out;
  // With no opponent table, or one whose cards entry is missing or empty, the result is an empty
  // list.
  py::object table =
      opp_arch_ratings.is_none() ? py::object(py::none()) : qv::get_or_none(opp_arch_ratings, keys().cards);
  if (!qv::is_truthy(table)) return out;
  std::set<std::string> seen;
  for (py::handle row : opp_played_cards) {
    const Resolved& card = cards.resolve(row);
    // Names already cast are compared lowercased, and cards with an empty name never count as
    // seen.
    if (!card.name.empty()) seen.insert(lower_text(card.name_obj));
  }
  std::vector<double> ratings;
  std::vector<std::pair<py::object, py::object>> rows;  // (name, rating row)
  // A rating's __float__ may change the table: walk a snapshot that holds every name and row.
  for (auto& [name, rating] : qv::items_snapshot(table)) {
    py::object gih = qv::get_or_none(rating, keys().gih_wr);
    // Rows without a gih_wr are left out of both vectors together, which keeps ratings and rows
    // aligned index by index.
    if (gih.is_none()) continue;
    ratings.push_back(qv::py_float_value(gih));
    rows.emplace_back(name, rating);
  }
  auto already_seen = [&](size_t i) { return seen.count(lower_text(rows[i].first)) > 0; };
  // expected_threats returns indexes into ratings, and the same indexes address rows.
  for (size_t i : sw::expected_threats(ratings, already_seen, limit)) {
    py::object rarity = qv::either(qv::get_or_none(rows[i].second, keys().rarity), empty_text());
    py::dict threat;
    threat["name"] = rows[i].first;
    // Rounded half-to-even to three places, as Python's round() does.
    threat["gih_wr"] = py::float_(qv::round_half_even(ratings[i], 3));
    // Keeps only the first letter of the rarity, uppercased. A missing rarity becomes "", and its
    // slice stays "".
    threat["rarity"] = rarity[py::slice(0, 1, 1)].attr("upper")();
    out.append(threat);
  }
  return out;
}

// ---- texts ------------------------------------------------------------------

// What the profile shows, read as `_notes` reads it: counts that are true,
// and the first two bomb names.
sw::ShownCards shown_cards(py::handle census) {
  sw::ShownCards shown;
  auto count_of = [&census](sw::CensusField f) -> std::optional<std::string> {
    py::object v = qv::get_or_none(census, census_key(f));
    // Zero or missing counts are left out, so the notes mention only what was seen.
    if (!qv::is_truthy(v)) return std::nullopt;
    return qv::text_of(v);
  };
  shown.equipment = count_of(sw::CensusField::kEquipment);
  shown.artifacts = count_of(sw::CensusField::kArtifacts);
  shown.enchantments = count_of(sw::CensusField::kEnchantments);
  shown.fliers = count_of(sw::CensusField::kFliers);
  py::object bombs = qv::get_or_none(census, keys().bombs);
  if (qv::is_truthy(bombs)) {
    // Takes at most the first two bomb names, by slicing.
    for (py::handle name : bombs[py::slice(0, 2, 1)]) shown.bombs.push_back(qv::utf8(name));
  }
  return shown;
}

py::dict summarize_card(CardLookups& cards, py::handle row) {
  const Resolved& card = cards.resolve(row);
  py::dict d;
  d["cat_id"] = qv::get_or_none(row, keys().cat_id);
  py::object cost = qv::get_or_none(row, keys().cost);
  // When cost is missing or empty, falls back to the row's mana_cost and then to "".
  // row.attr("get") needs a dict-like row.
  if (!qv::is_truthy(cost)) cost = row.attr("get")("mana_cost", "");
  d["name"] = card.name_obj;
  d["cost"] = cost;
  d["colors"] = py::str(card.colors);
  d["cmc"] = py::int_(card.cmc);
  // A row without count shows 1 here, unlike deck_count, which gives 0.
  d["count"] = row.attr("get")("count", 1);
  d["is_creature"] = py::bool_(card.is_creature);
  return d;
}

// ---- the engine -------------------------------------------------------------

py::dict early_result(py::object summary, const std::vector<std::string>& notes) {
  // Uses the same keys as the full answer except opp_label and expect_side, with an unknown
  // archetype, no plan and empty lists.
  py::dict d;
  d["opponent_archetype"] = "unknown";
  d["opponent_summary"] = std::move(summary);
  d["plan"] = py::none();
  d["expect"] = py::list();
  d["swaps"] = py::list();
  d["close_calls"] = py::list();
  d["dead_cards"] = py::list();
  d["notes"] = qv::text_list(notes);
  return d;
}

// The arguments of one suggest_sideboard call, read for the advice as it asks.
class PyAdviceSource : public sw::AdviceSource {
 public:
  PyAdviceSource(py::object deck_main, py::object deck_side, py::object opp_played_cards, py::object ratings,
                 py::object my_arch_ratings, py::object census_override, py::object opp_label)
      : deck_main_(std::move(deck_main)), deck_side_(std::move(deck_side)),
        opp_played_cards_(std::move(opp_played_cards)), ratings_(std::move(ratings)),
        my_arch_ratings_(std::move(my_arch_ratings)), census_(std::move(census_override)),
        opp_label_(std::move(opp_label)) {}

  sw::DeckRowCounts take_deck_rows() override {
    // Main rows are taken before side rows, so DeckRowId values below the returned main count are
    // main-deck rows. Rows without copies are never numbered.
    take_rows_with_copies(deck_main_);
    const int main = static_cast<int>(rows_.size());
    take_rows_with_copies(deck_side_);
    return {main, static_cast<int>(rows_.size()) - main};
  }
  bool profile_handed_in() override { return !census_.is_none(); }
  // PyList_GET_SIZE is valid here because suggest_sideboard has already checked that
  // opp_played_cards is a list or a subclass of one.
  long long play_count() override { return PyList_GET_SIZE(opp_played_cards_.ptr()); }
  sw::Tunable min_opp_cards() override {
    py::object least = g_attrs.get("MIN_OPP_CARDS");
    // The number and its text come from the same object, so notes can quote the value as the
    // module holds it.
    return {qv::py_float_value(least), qv::text_of(least)};
  }

  // All rules text is asked for once, before anything is scored.
  void load_card_data() override {
    py::list names;
    // Uses rows_, so take_deck_rows must have run first. The names of deck rows with copies and of
    // every cast go to the store in one batch.
    for (auto& [row, count] : rows_) names.append(name_or_empty(row));
    for (py::handle row : opp_played_cards_) names.append(name_or_empty(row));
    qv::call(g_attrs.get("prefetch_async"), names);
    // cards_ is created here, and every method that resolves a row dereferences it, so they all
    // depend on this call coming first.
    cards_.emplace(qv::call(g_attrs.get("get_cached_meta"), names));
    // A falsy ratings argument leaves ratings_cards_ as the empty dict set at construction.
    if (qv::is_truthy(ratings_)) ratings_cards_ = qv::either(qv::get_or_none(ratings_, keys().cards), py::dict());
  }
  const sw::ResolvedCard& card(sw::DeckRowId row) override { return resolve(row); }
  const sw::CardMeta* rules_text(sw::DeckRowId row) override { return cards_->meta_for(resolve(row)); }
  // copies() returns the count stored when the row was taken, while recount() reads the row's
  // count again through deck_count.
  long long copies(sw::DeckRowId row) override { return qv::py_int_value(rows_[row].second); }
  long long recount(sw::DeckRowId row) override { return qv::py_int_value(deck_count(rows_[row].first)); }

  // Tested by truthiness, so an empty dict handed in counts as holding no data.
  bool handed_in_profile_holds_data() override { return qv::is_truthy(census_); }
  // Replaces the handed-in profile, so from here on census() and the answer show the computed one.
  void profile_from_plays() override { census_ = census_opponent(*cards_, opp_played_cards_, ratings_cards_); }
  // Each view starts with an empty field cache.
  std::unique_ptr<sw::CensusView> read_profile() override { return std::make_unique<PyCensus>(census_); }
  sw::SpeedThresholds speed_thresholds() override { return ::speed_thresholds(); }

  void take_pair_table() override {
    if (qv::is_truthy(my_arch_ratings_))
      my_arch_cards_ = qv::either(qv::get_or_none(my_arch_ratings_, keys().cards), py::dict());
  }
  std::optional<double> pair_table_rating(sw::DeckRowId row) override {
    // Unlike set_rating, a stored gih_wr of 0 is returned as 0 here. Only a missing row or a None
    // gih_wr give no rating.
    py::object rating = qv::get_or_none(my_arch_cards_, resolve(row).name_obj);
    if (!qv::is_truthy(rating)) return std::nullopt;
    py::object gih = qv::get_or_none(rating, keys().gih_wr);
    if (gih.is_none()) return std::nullopt;
    return qv::py_float_value(gih);
  }
  std::optional<double> set_rating(sw::DeckRowId row) override {
    return true_rating(ratings_cards_, resolve(row).name_obj);
  }
  sw::SwapLimits swap_limits() override {
    sw::SwapLimits limits;
    // Read at each call. MAX_SWAPS is fetched once so that its number and its text agree.
    limits.rules.min_score_delta = g_attrs.number("MIN_SCORE_DELTA");
    limits.rules.min_close_delta = g_attrs.number("MIN_CLOSE_DELTA");
    py::object max_swaps = g_attrs.get("MAX_SWAPS");
    limits.rules.max_swaps = qv::py_float_value(max_swaps);
    limits.rules.max_close_calls = g_attrs.number("MAX_CLOSE_CALLS");
    limits.max_swaps_text = qv::text_of(max_swaps);
    return limits;
  }

  void picks_chosen(const sw::SwapPlan& picks) override {
    // The picks are turned into Python dicts as soon as they are chosen, each row summarised
    // through summarize_card.
    swaps_ = swap_list(picks.swaps);
    close_calls_ = swap_list(picks.close_calls);
    for (const sw::DeadPick& dead : picks.dead_cards) {
      py::dict d;
      d["card"] = summarize_card(*cards_, rows_[dead.row].first);
      d["reason"] = py::str(dead.reason);
      dead_cards_.append(d);
    }
  }
  sw::ShownCards shown_cards() override { return ::shown_cards(census_); }
  std::optional<std::string> opponent_label() override {
    if (!qv::is_truthy(opp_label_)) return std::nullopt;
    return qv::utf8(opp_label_);
  }
  std::optional<std::string> observed_below(long long floor) override {
    // The profile must answer get(). A missing cards_observed counts as 0, and the text is
    // returned only when the value lies below floor.
    py::object observed = census_.attr("get")("cards_observed", 0);
    if (!less(observed, py::int_(floor))) return std::nullopt;
    return qv::text_of(observed);
  }
  bool pair_table_labelled() override {
    // Stores the label that pair_table_label reads, so this call must come before it.
    table_label_ = my_arch_ratings_.is_none()
                       ? empty_text()
                       : qv::either(qv::get_or_none(my_arch_ratings_, keys().table_label), empty_text());
    return qv::is_truthy(table_label_);
  }
  bool pair_table_rated() override { return qv::is_truthy(my_arch_cards_); }
  std::string pair_table_label() override { return qv::text_of(table_label_); }

  // What the answer shows besides the advice's own values.
  const py::object& census() const { return census_; }
  CardLookups& cards() { return *cards_; }
  py::list swaps() const { return swaps_; }
  py::list close_calls() const { return close_calls_; }
  py::list dead_cards() const { return dead_cards_; }

 private:
  static py::object name_or_empty(py::handle row) {
    // A missing or falsy name becomes "".
    return qv::either(qv::get_or_none(row, keys().name), empty_text());
  }

  void take_rows_with_copies(py::handle deck) {
    for (py::handle row : deck) {
      py::object count = deck_count(row);
      // The count kept is the deck_count value, with a text count already turned into an int.
      if (has_copies(count)) rows_.emplace_back(py::reinterpret_borrow<py::object>(row), count);
    }
  }

  // Goes through the shared CardLookups, so each row is resolved once however many methods ask for
  // it.
  const Resolved& resolve(sw::DeckRowId row) { return cards_->resolve(rows_[row].first); }

  py::list swap_list(const std::vector<sw::SwapPick>& picks) {
    py::list out;
    for (const sw::SwapPick& s : picks) {
      py::dict d;
      d["out"] = summarize_card(*cards_, rows_[s.out_row].first);
      d["in"] = summarize_card(*cards_, rows_[s.in_row].first);
      d["delta"] = py::float_(s.delta);
      d["reason"] = py::str(s.reason);
      out.append(d);
    }
    return out;
  }

  py::object deck_main_, deck_side_, opp_played_cards_, ratings_, my_arch_ratings_;
  py::object census_;  // the profile handed in, then the one in use
  py::object opp_label_;
  std::vector<std::pair<py::object, py::object>> rows_;  // (row, count), numbered as DeckRowId
  std::optional<CardLookups> cards_;
  // Stay empty dicts until load_card_data or take_pair_table find real tables, so lookups never
  // meet None.
  py::object ratings_cards_ = py::dict();
  py::object my_arch_cards_ = py::dict();
  py::object table_label_;
  py::list swaps_, close_calls_, dead_cards_;
};

py::object suggest_sideboard(py::object deck_main, py::object deck_side, py::object opp_played_cards,
                             py::object ratings, py::object my_arch_ratings, py::object opp_arch_ratings,
                             py::object census_override, py::object opp_label, py::object expect_side) {
  const char* fn = "suggest_sideboard";
  // All arguments are checked before any work, so a wrong type raises before the card store or the
  // index is asked.
  require_list(deck_main, fn, "deck_main");
  require_list(deck_side, fn, "deck_side");
  require_list(opp_played_cards, fn, "opp_played_cards");
  require_dict_or_none(ratings, fn, "ratings");
  require_dict_or_none(my_arch_ratings, fn, "my_arch_ratings");
  require_dict_or_none(opp_arch_ratings, fn, "opp_arch_ratings");
  require_dict_or_none(census_override, fn, "census_override");
  // opp_label must be a str, subclasses included; an empty text is the default.
  qv::require_argument(opp_label, PyUnicode_Check(opp_label.ptr()), fn, "opp_label", "str");
  qv::require_argument(expect_side, expect_side.is_none() || PyList_Check(expect_side.ptr()), fn, "expect_side",
                       "list or None");

  PyAdviceSource source(deck_main, deck_side, opp_played_cards, ratings, my_arch_ratings, census_override,
                        opp_label);
  std::optional<sw::SideboardAdvice> advice = sw::advise_sideboard(source);
  // An empty result from advise_sideboard becomes None for the caller.
  if (!advice) return py::none();
  switch (advice->stage) {
    case sw::AdviceStage::kTooFewPlays: {
      py::dict summary;
      // This summary holds only the play count and a fixed reason, not the profile.
      summary["cards_observed"] = py::int_(advice->plays);
      summary["reason"] = qv::to_text(sw::kTooFewPlaysReason);
      return early_result(summary, advice->notes);
    }
    case sw::AdviceStage::kUnprofiled:
      // The profile shown is whichever one census_ holds: the handed-in one or the one computed
      // from the plays.
      return early_result(source.census(), advice->notes);
    case sw::AdviceStage::kFull:
      break;
  }
  py::dict result;
  result["opponent_archetype"] = qv::to_text(advice->speed);
  result["opponent_summary"] = source.census();
  result["plan"] = plan_dict(*advice->plan);
  // Reuses the call's CardLookups, so casts resolved earlier in the call come from its cache. At
  // most four threats are listed.
  result["expect"] = expect_list(source.cards(), opp_arch_ratings, opp_played_cards, 4);
  result["swaps"] = source.swaps();
  result["close_calls"] = source.close_calls();
  result["dead_cards"] = source.dead_cards();
  result["notes"] = qv::text_list(advice->notes);
  result["opp_label"] = opp_label;
  // None and an empty list both come back as a new empty list.
  result["expect_side"] = qv::is_truthy(expect_side) ? expect_side : py::object(py::list());
  return result;
}

}  // namespace

PYBIND11_MODULE(swapwise, m) {
  // Binding comes first so that every later attribute lands on the module that g_attrs reads.
  g_attrs.bind(m);
  // The card index and the rules-text store: a missing name fails the import.
  py::module_ quillbook = qv::import_sibling(m, "quillbook");
  py::module_ rulesleaf = qv::import_sibling(m, "rulesleaf");
  m.attr("Counter") = py::module_::import("collections").attr("Counter");
  // These functions are read by attribute name through g_attrs, so replacing an attribute from
  // Python redirects later calls.
  m.attr("lookup_by_name") = quillbook.attr("lookup_by_name");
  m.attr("lookup_local") = quillbook.attr("lookup_local");
  m.attr("get_cached_meta") = rulesleaf.attr("get_cached_meta");
  m.attr("prefetch_async") = rulesleaf.attr("prefetch_async");

  // The tunables, from the core's defaults; the counts stay whole numbers.
  const sw::SwapRules rules;
  const sw::SpeedThresholds thresholds;
  // Whole-number tunables come from the core's integer defaults, the others from
  // default-constructed rules and thresholds.
  m.attr("MIN_OPP_CARDS") = sw::kDefaultMinOppCards;
  m.attr("MIN_SCORE_DELTA") = rules.min_score_delta;
  m.attr("MIN_CLOSE_DELTA") = rules.min_close_delta;
  m.attr("MAX_SWAPS") = sw::kDefaultMaxSwaps;
  m.attr("MAX_CLOSE_CALLS") = sw::kDefaultMaxCloseCalls;
  m.attr("BOMB_GIH_WR") = sw::kDefaultBombGihWr;
  m.attr("AGGRO_AVG_CMC") = thresholds.aggro_avg_cmc;
  m.attr("CONTROL_AVG_CMC") = thresholds.control_avg_cmc;
  m.attr("AGGRO_CREATURE_RATIO") = thresholds.aggro_creature_ratio;
  m.attr("CONTROL_CREATURE_RATIO") = thresholds.control_creature_ratio;
  m.attr("_WUBRG") = qv::to_text(qv::kColorLetters);

  // Every argument after ratings has a default, so Python callers may pass only the three decks
  // and ratings.
  m.def("suggest_sideboard", &suggest_sideboard,
        "Sideboard advice for the next game: the opponent's profile, the game plan, swaps, close calls, "
        "dead cards and notes; None when the main deck holds no card.",
        py::arg("deck_main"), py::arg("deck_side"), py::arg("opp_played_cards"), py::arg("ratings"),
        py::arg("my_arch_ratings") = py::none(), py::arg("opp_arch_ratings") = py::none(),
        py::arg("census_override") = py::none(), py::arg("opp_label") = "", py::arg("expect_side") = py::none());
  m.def(
      "infer_pairs",
      [](py::object deck_main, py::object opp_played_cards) {
        // Each helper builds its own CardLookups, so nothing resolved persists between calls.
        CardLookups cards;
        return infer_pairs(cards, deck_main, opp_played_cards);
      },
      "The color pairs of the main deck and of the opponent's casts ('' when fewer than two colors).",
      py::arg("deck_main"), py::arg("opp_played_cards"));

  m.def(
      "_resolve",
      [](py::object card) {
        CardLookups cards;
        return resolved_dict(cards.resolve(card));
      },
      py::arg("card"));
  m.def(
      "_roles_for",
      [](py::object name, py::object meta) {
        // The caller's rules-text store stands in for rulesleaf's, and a None name is looked up as
        // "".
        CardLookups cards(meta);
        py::object key = qv::either(name, empty_text());
        return role_set(sw::roles_for(cards.meta_for(qv::utf8(key), key)));
      },
      py::arg("name"), py::arg("meta"));
  m.def(
      "_census_opponent",
      [](py::object opp_cards, py::object ratings_cards, py::object meta) {
        CardLookups cards(meta);
        return census_opponent(cards, opp_cards, ratings_cards);
      },
      py::arg("opp_cards"), py::arg("ratings_cards"), py::arg("meta"));
  m.def("_archetype_from_census", &speed_of, py::arg("census"));
  m.def(
      "_matchup_score",
      [](py::object card, std::string speed, py::object census, py::object ratings_cards, py::object meta,
         py::object base_wr, std::string stance) {
        CardLookups cards(meta);
        // The view reads the caller's profile lazily, so only the fields that the card's terms
        // reach need to exist.
        PyCensus view(census);
        sw::MatchupScore s = score_card(cards, card, speed, view, ratings_cards, base_wr, stance);
        return py::make_tuple(py::float_(s.score), qv::text_list(s.evidence));
      },
      py::arg("card"), py::arg("archetype"), py::arg("census"), py::arg("ratings_cards"), py::arg("meta"),
      py::arg("base_wr") = py::none(), py::arg("role") = "");
  m.def(
      "_canonical_pair",
      [](py::object colors) {
        qv::ColorTally tally;
        // colors is read through its items() as a mapping from color text to weight.
        for (auto kv : colors.attr("items")()) {
          auto pair = py::reinterpret_borrow<py::tuple>(kv);
          tally.add(qv::utf8(pair[0]), qv::py_float_value(pair[1]));
        }
        return qv::canonical_pair(tally, qv::utf8(g_attrs.get("_WUBRG")));
      },
      py::arg("colors"));
  m.def(
      "_determine_role",
      [](py::object deck_main, py::object census) {
        CardLookups cards;
        PyCensus view(census);
        return plan_dict(sw::choose_game_plan(plan_spells(cards, deck_main), view));
      },
      py::arg("deck_main"), py::arg("census"));
  m.def(
      "_expect_list",
      [](py::object opp_arch_ratings, py::object opp_played_cards, long long limit) {
        CardLookups cards;
        return expect_list(cards, opp_arch_ratings, opp_played_cards, limit);
      },
      py::arg("opp_arch_ratings"), py::arg("opp_played_cards"), py::arg("limit") = 4);
  m.def(
      "_reason_for_swap",
      [](py::list out_why, py::list in_why, py::dict /*in_card*/, py::str speed) -> py::object {
        // A first reason for the incoming card is returned unchanged. Otherwise the first reason
        // for the outgoing card and the label go to reason_for_swap. in_card is never read.
        if (!in_why.empty()) return in_why[0];
        sw::Evidence out;
        if (!out_why.empty()) out.push_back(qv::text_of(out_why[0]));
        return py::str(sw::reason_for_swap(out, {}, qv::utf8(speed)));
      },
      py::arg("out_why"), py::arg("in_why"), py::arg("in_card"), py::arg("archetype"));
  m.def(
      "_notes",
      [](py::str speed, py::dict census, py::int_ swap_count) {
        sw::ShownCards shown = shown_cards(census);
        // RichCompareBool returns -1 when the comparison fails, which is turned into the pending
        // Python exception.
        int no_swaps = PyObject_RichCompareBool(swap_count.ptr(), py::int_(0).ptr(), Py_EQ);
        if (no_swaps < 0) throw py::error_already_set();
        return qv::text_list(sw::advice_notes(qv::utf8(speed), shown, no_swaps == 1));
      },
      py::arg("archetype"), py::arg("census"), py::arg("swap_count"));
  m.def(
      "_summarize_card",
      [](py::dict card) {
        CardLookups cards;
        return summarize_card(cards, card);
      },
      py::arg("card"));
}
