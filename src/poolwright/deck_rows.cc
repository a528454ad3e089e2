/*
 * Turns picks into the listed deck and the paste-ready deck text. aggregate_by_name folds picks
 * into one row per name id, orders rows by count, then reorders them through an index sort on a
 * ListKey computed once per row. deck_text joins the name-sorted main lines, the land lines as
 * given and an optional sideboard block.
 */
#include "poolwright/deck_rows.h"

#include <algorithm>
#include <tuple>

#include "poolwright/short_sort.h"

namespace qv::poolwright {

namespace {

// Creatures (0) by mana value, then win rate; other spells (1) by stars, then
// win rate; lands (2) by count, then name.
struct ListKey {
  int kind;
  double first;
  double second;
  // Points into the card's name_lower, so the pool must outlive the key.
  const std::string_view* name;  // lands only
};

ListKey list_key(const Pool& pool, const DeckRow& row) {
  const CardFacts& card = pool[row.kept.card];
  // Count and stars are negated so the ascending compare in before puts larger first: two copies
  // give -2, listed before one copy at -1.
  if (card.is_land) return {2, -static_cast<double>(row.count), 0.0, &card.name_lower};
  if (card.is_creature) return {0, static_cast<double>(card.cmc), -row.kept.wr, nullptr};
  return {1, -card.stars, -row.kept.wr, nullptr};
}

bool before(const ListKey& a, const ListKey& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (a.first != b.first) return a.first < b.first;
  // Lands tie-break on name; the other kinds use second, the negated win rate, so higher win rate
  // comes first.
  if (a.kind == 2) return *a.name < *b.name;
  return a.second < b.second;
}

void sort_by_name(std::vector<TextLine>& lines) {
  std::stable_sort(lines.begin(), lines.end(),
                   [](const TextLine& a, const TextLine& b) { return a.sort_key < b.sort_key; });
}

}  // namespace

std::vector<DeckRow> aggregate_by_name(const Pool& pool, const Rows& picks) {
  std::vector<DeckRow> rows;
  rows.reserve(picks.size());
  // -1 marks a name not yet seen; otherwise the index of its row in rows.
  std::vector<int> row_of_name(pool.size(), -1);  // name ids are below the pool's size
  for (const PoolRow& pick : picks) {
    int& at = row_of_name[pool[pick.card].name_id];
    if (at < 0) {
      at = static_cast<int>(rows.size());
      rows.push_back({pick, 1});
    } else {
      // Overwriting kept means the last pick of a name is the one kept.
      rows[at].kept = pick;
      rows[at].count += 1;
    }
  }
  // Sorting by count first, stably, means rows whose list keys tie stay most copies first, then in
  // pick order, because the key sort below is stable too.
  stable_sort_short(rows.begin(), rows.end(),
                   [](const DeckRow& a, const DeckRow& b) { return a.count > b.count; });
  std::vector<ListKey> keys;
  keys.reserve(rows.size());
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    keys.push_back(list_key(pool, rows[i]));
    order[i] = i;
  }
  stable_sort_short(order.begin(), order.end(), [&](size_t a, size_t b) { return before(keys[a], keys[b]); });
  std::vector<DeckRow> listed;
  listed.reserve(rows.size());
  for (size_t i : order) listed.push_back(rows[i]);
  return listed;
}

long long copies_in(const std::vector<DeckRow>& rows) {
  long long n = 0;
  for (const DeckRow& r : rows) n += r.count;
  return n;
}

std::string deck_text(std::vector<TextLine> main, const std::vector<std::string>& land_lines,
                      std::vector<TextLine> side) {
  sort_by_name(main);
  sort_by_name(side);
  std::vector<const std::string*> lines;
  for (const TextLine& l : main) lines.push_back(&l.line);
  for (const std::string& l : land_lines) lines.push_back(&l);
  // Static so the pointers pushed below stay valid; kEmpty gives the blank line before the
  // sideboard heading.
  static const std::string kEmpty, kSideboard = "Sideboard";
  if (!side.empty()) {
    lines.push_back(&kEmpty);
    lines.push_back(&kSideboard);
    for (const TextLine& l : side) lines.push_back(&l.line);
  }
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    // A separator before every line but the first leaves no line feed at the end and an empty
    // string for no lines.
    if (i) text += '\n';
    text += *lines[i];
  }
  return text;
}

}  // namespace qv::poolwright
