/*
 * Tests the deck list order (kind, then mana value, stars or count, then win rate or name),
 * counting by name with the last pick kept, stable order on long lists, and deck_text's layout.
 */
#include "poolwright/deck_rows.h"

#include <gtest/gtest.h>

#include "poolwright/test_pool.h"

namespace qv::poolwright {
namespace {

using testing::TestPool;

// Renders each row as "<count> <name>" so whole lists compare in one check.
std::vector<std::string> listed(const TestPool& t, const std::vector<DeckRow>& rows) {
  std::vector<std::string> out;
  for (const DeckRow& r : rows) out.push_back(std::to_string(r.count) + " " + t.name(r.kept));
  return out;
}

// Two High precedes Two Low since -0.60 < -0.55; Great Spell (4 stars, key -4) precedes Good Spell
// (3 stars, key -3), whatever their mana values.
TEST(AggregateByName, CreaturesByManaValueThenSpellsByStarsThenLands) {
  TestPool t;
  Rows picks;
  picks.push_back(t.add({.name = "Good Spell", .cmc = 2, .creature = false, .wr = 0.5, .stars = 3}));
  picks.push_back(t.add({.name = "Three", .cmc = 3}));
  picks.push_back(t.add({.name = "Great Spell", .cmc = 5, .creature = false, .wr = 0.4, .stars = 4}));
  picks.push_back(t.add({.name = "One", .cmc = 1}));
  picks.push_back(t.add({.name = "Two Low", .cmc = 2, .wr = 0.55}));
  picks.push_back(t.add({.name = "Two High", .cmc = 2, .wr = 0.60}));
  std::vector<DeckRow> rows = aggregate_by_name(t.pool(), picks);
  EXPECT_EQ(listed(t, rows), (std::vector<std::string>{"1 One", "1 Two High", "1 Two Low", "1 Three",
                                                       "1 Great Spell", "1 Good Spell"}));
}

// The second Bear is a separate pool card sharing the name, so the check on kept shows the later
// pick replaced the first.
TEST(AggregateByName, CountsByNameAndKeepsTheLastPick) {
  TestPool t;
  Rows picks;
  picks.push_back(t.add({.name = "Bear", .wr = 0.5}));
  picks.push_back(t.add({.name = "Wolf", .wr = 0.5}));
  PoolRow second_bear = t.add({.name = "Bear", .wr = 0.5});
  picks.push_back(second_bear);
  std::vector<DeckRow> rows = aggregate_by_name(t.pool(), picks);
  EXPECT_EQ(listed(t, rows), (std::vector<std::string>{"2 Bear", "1 Wolf"}));
  EXPECT_EQ(rows[0].kept.card, second_bear.card);
}

// Long lists (a whole set's worth of distinct cards) take the sort's other
// path; equal keys must still keep the order the picks came in.
TEST(AggregateByName, LongListsKeepEqualKeysInPickOrder) {
  // Several lengths, so both short and long lists are checked.
  for (int n : {5, 33, 400}) {
    TestPool t;
    Rows picks;
    std::vector<std::string> want_first, want_second;
    for (int i = 0; i < n; ++i) {
      // Even indices get mana value 3, so all odd-indexed cards list first, each group in pick
      // order.
      bool second = i % 2 == 0;  // two mana values, listed in pick order within each
      std::string name = "Card " + std::to_string(i);
      picks.push_back(t.add({.name = name, .cmc = second ? 3 : 2, .wr = 0.5}));
      (second ? want_second : want_first).push_back("1 " + name);
    }
    want_first.insert(want_first.end(), want_second.begin(), want_second.end());
    EXPECT_EQ(listed(t, aggregate_by_name(t.pool(), picks)), want_first) << n;
  }
}

// The first four pool cards (Swamp, island, Dryad Arbor, Swamp) become lands, so Spell leads;
// Swamp's two copies come next, then "dryad arbor" before "island" by lower-case name, even though
// Dryad Arbor is a creature.
TEST(AggregateByName, LandsLastByCountThenName) {
  TestPool t;
  Rows picks;
  for (const char* name : {"Swamp", "island", "Dryad Arbor", "Swamp", "Spell"}) {
    picks.push_back(t.add({.name = name, .creature = std::string(name) == "Dryad Arbor"}));
  }
  Pool pool = t.pool();
  for (size_t i = 0; i < 4; ++i) {
    pool[i].is_land = true;
    std::string lower(pool[i].name);
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    pool[i].name_lower = t.keep(lower);
  }
  std::vector<DeckRow> rows = aggregate_by_name(pool, picks);
  EXPECT_EQ(listed(t, rows), (std::vector<std::string>{"1 Spell", "2 Swamp", "1 Dryad Arbor", "1 island"}));
}

TEST(DeckText, MainByNameLandsInOrderThenSideboard) {
  // Main is given out of name order; sorting by sort_key puts "a" first while each line keeps its
  // own text, "1 A".
  std::vector<TextLine> main = {{"b", "2 b"}, {"a", "1 A"}};
  EXPECT_EQ(deck_text(main, {"9 Plains", "8 Island"}, {{"c", "1 c"}}),
            "1 A\n2 b\n9 Plains\n8 Island\n\nSideboard\n1 c");
  // An empty sideboard adds neither the blank line nor the heading.
  EXPECT_EQ(deck_text(main, {"17 Forest"}, {}), "1 A\n2 b\n17 Forest");
  EXPECT_EQ(deck_text({}, {}, {}), "");
}

}  // namespace
}  // namespace qv::poolwright
